// Errors raised in a tick or key event reach the user here, once per repeated message.
#pragma once
#include <string>
#include <vector>

void ReportError(const std::string& message);
// Headless: everything reported so far, emptied by the call.
std::vector<std::string> TakeReportedErrors();
