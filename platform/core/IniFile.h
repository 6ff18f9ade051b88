// Profile files: sections of key=value lines, read with defaults, written in one replacement.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TIniFile {
public:
    // Largest profile file read; a larger one is left alone, as if it were missing.
    static constexpr size_t MaxFileBytes = size_t{1} << 20;

    explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
    const std::string& FileName() const { return FFileName; }
    // The file is read once, at the first read; later reads see it as it was then (and what this
    // object wrote since). Hexadecimal after "0x"; the default for a missing key or anything
    // that is not a number.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Empty while the file could be read or is missing; otherwise why the reads gave the
    // defaults: "Cannot open file %s" for a file that is not a regular one or cannot be read,
    // "Settings file %s is larger than 1 MB: ignored".
    std::string ReadProblem() const;

    using TEntries = std::vector<std::pair<std::string, std::string>>;
    // Sets every key of entries in the section, keeping every other line, and replaces the file
    // once, atomically: it is either as it was or holds them all. Temporary files of earlier
    // saves that were cut short are removed. "Unable to write to %s" when the file cannot be
    // written (also one marked read-only), was not read whole or would grow past MaxFileBytes;
    // it then stays as it was.
    void WriteStrings(const std::string& section, const TEntries& entries);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    struct TLines {
        std::vector<std::string> Lines; // without their line ends
        std::string Eol = "\r\n";
        bool EndsWithEol = true;
        bool ByteOrderMark = false;
    };

private:
    enum class TState { Read, Missing, Unreadable, TooLarge };
    struct TLoaded {
        TState State = TState::Missing;
        TLines Lines;
    };
    TLoaded Load() const;
    const TLines& Lines() const;

    std::string FFileName;
    mutable std::optional<TLoaded> FRead;
};
