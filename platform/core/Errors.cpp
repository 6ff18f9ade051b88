/*
 * Formats messages and throws them as EGameError, the place of a fault kept apart from the user's
 * text until Located joins them.
 */
#include "platform/core/Errors.h"

#include <cstdarg>
#include <cstdio>

std::string FormatMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its list, so it gets a copy and args stays fresh for the second.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        result.resize(static_cast<size_t>(length));
        // The extra byte is the terminator, written over the string's own.
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    }
    va_end(args);
    return result;
}

void RaiseError(const std::string& message) {
    throw EGameError(message);
}

void RaiseErrorAt(const std::string& message, size_t offset) {
    EGameError error(message);
    error.Offset = offset;
    throw error;
}

std::string EGameError::Located() const {
    if (File.empty()) return what();
    std::string text = File + ": " + what();
    if (Offset) text += " at byte " + std::to_string(*Offset);
    if (!Missing.empty()) text += " (no item named '" + Missing + "')";
    return text;
}
