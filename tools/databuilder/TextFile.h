// Reading source files whole, with errors that say which source asked for them.
#pragma once
#include <string>

// "<where>: cannot read <file>" when the file is missing or unreadable.
std::string ReadTextFile(const std::string& file, const std::string& where);
