// The one error type of the game: a message for the user, raised by any layer.
#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

class EGameError : public std::runtime_error {
public:
    explicit EGameError(const std::string& message) : std::runtime_error(message) {}

    // Where a damaged file went wrong, for the log; the user's message stays as it is.
    std::string File;
    std::optional<size_t> Offset;
    // The name a lookup in the file did not find.
    std::string Missing;
    // "FILE: MESSAGE at byte N" or "FILE: MESSAGE (no item named 'NAME')", as much of it as is
    // known; the message alone without a file.
    std::string Located() const;
};

// printf-style message; "%s" and "%d" as in the texts of the errors.
std::string FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void RaiseError(const std::string& message);
// The same, for a fault found at a byte of the data being read.
[[noreturn]] void RaiseErrorAt(const std::string& message, size_t offset);

// Standard messages of the class library, shared by every reader.
inline constexpr const char* SFOpenError = "Cannot open file %s";
inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SUnknownProperty = "Property does not exist";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SImageNotFound = "Image '%s' not found";
inline constexpr const char* SWaveNotFound = "Wave '%s' not found";
inline constexpr const char* SIniFileWriteError = "Unable to write to %s";
inline constexpr const char* SFileTooLarge = "File %s is larger than 256 MB";
