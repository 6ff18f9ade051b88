// Errors raised in a tick or key event reach the user here, once per repeated message.
#pragma once
#include <exception>
#include <string>
#include <vector>

void ReportError(const std::string& message);
// The error's message; standard error also names the damaged file and byte the error knows of.
void ReportError(const std::exception& error);
// A tick that raised nothing: the next error is shown even if it repeats the last one. The
// message loop calls it; a runner that drives ticks itself calls it too.
void NoteErrorFreeTick();
// Headless: everything reported so far, emptied by the call.
std::vector<std::string> TakeReportedErrors();
