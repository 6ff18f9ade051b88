#include "platform/core/IniFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/core/ByteStream.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

using TLines = TIniFile::TLines;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* STooLarge = "Settings file %s is larger than 1 MB: ignored";

// Every byte-order mark at the start counts as one, and every carriage return before a line
// feed as part of the line end, so that such a file reads and writes back the same lines.
TLines SplitLines(std::string_view text) {
    TLines result;
    while (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
        text.remove_prefix(ByteOrderMark.size());
        result.ByteOrderMark = true;
    }
    const size_t firstLf = text.find('\n');
    if (firstLf != std::string_view::npos && (firstLf == 0 || text[firstLf - 1] != '\r'))
        result.Eol = "\n";
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end != std::string_view::npos)
            while (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
        result.Lines.emplace_back(line);
        if (end == std::string_view::npos) {
            result.EndsWithEol = false;
            break;
        }
        start = end + 1;
    }
    return result;
}

std::string JoinLines(const TLines& lines) {
    std::string out(lines.ByteOrderMark ? ByteOrderMark : "");
    for (size_t i = 0; i < lines.Lines.size(); ++i) {
        out += lines.Lines[i];
        if (i + 1 < lines.Lines.size() || lines.EndsWithEol) out += lines.Eol;
    }
    return out;
}

// "[name]" gives the name; nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line; nothing for comments and lines without '='.
std::optional<std::string_view> KeyName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

std::optional<std::string> FindValue(const TLines& lines, const std::string& section,
                                     const std::string& key) {
    bool inSection = false;
    for (const std::string& line : lines.Lines) {
        if (auto name = SectionName(line)) {
            inSection = AnsiSameText(*name, section);
            continue;
        }
        if (!inSection) continue;
        auto k = KeyName(line);
        if (!k || !AnsiSameText(*k, key)) continue;
        std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
        // A value in matching quotes is given without them.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<int> ParseInteger(std::string_view text) {
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') hex = true, ++i;
    if (i >= text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Hexadecimal takes all 32 bits; decimal must stay in range.
        if (value > (hex ? int64_t{UINT32_MAX} : int64_t{INT32_MAX} + (negative ? 1 : 0)))
            return std::nullopt;
    }
    if (hex) value = static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<int>(negative ? -value : value);
}

bool OwnerMayWrite(const std::string& fileName) {
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

// Sets the key in the section: in place where it is, else after the section's last line that
// is not empty, else in a new section at the end.
void SetKey(TLines& lines, const std::string& section, const std::string& key,
            const std::string& value) {
    // A line break inside the value would make lines of its own.
    std::string clean = value;
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';
    const std::string entry = key + "=" + clean;
    bool inSection = false;
    size_t insertAt = std::string::npos;
    for (size_t i = 0; i < lines.Lines.size(); ++i) {
        if (auto name = SectionName(lines.Lines[i])) {
            if (inSection) break;
            inSection = AnsiSameText(*name, section);
            if (inSection) insertAt = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (auto k = KeyName(lines.Lines[i]); k && AnsiSameText(*k, key)) {
            lines.Lines[i] = entry;
            return;
        }
        if (!Trim(lines.Lines[i]).empty()) insertAt = i + 1;
    }
    // With a line added the file ends with a line end, also one whose last line had none.
    lines.EndsWithEol = true;
    if (insertAt != std::string::npos) {
        lines.Lines.insert(lines.Lines.begin() + static_cast<ptrdiff_t>(insertAt), entry);
    } else {
        lines.Lines.push_back("[" + section + "]");
        lines.Lines.push_back(entry);
    }
}

// "Config.ini.XXXXXX": what mkstemp makes of the file's name.
bool IsOwnTemporary(const std::string& name, const std::string& base) {
    constexpr size_t RandomPart = 6;
    if (name.size() != base.size() + 1 + RandomPart || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
        return false;
    for (size_t i = base.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Temporary files that saves cut short (a kill, a power cut) left beside the file: regular
// files of ours only.
void RemoveStaleTemporaries(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsOwnTemporary(name, base)) continue;
        struct stat st;
        const std::string path = (slash == std::string::npos ? "" : folder) + name;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(path.c_str());
    }
    closedir(dir);
}

} // namespace

TIniFile::TLoaded TIniFile::Load() const {
    std::vector<uint8_t> bytes;
    switch (ReadRegularFile(FFileName, MaxFileBytes, bytes)) {
    case TFileRead::Ok:
        return {TState::Read, SplitLines(std::string_view(
                                  reinterpret_cast<const char*>(bytes.data()), bytes.size()))};
    case TFileRead::Missing:
        return {TState::Missing, {}};
    case TFileRead::TooLarge:
        return {TState::TooLarge, {}};
    default:
        return {TState::Unreadable, {}};
    }
}

const TLines& TIniFile::Lines() const {
    if (!FRead) FRead = Load();
    return FRead->Lines;
}

std::string TIniFile::ReadProblem() const {
    Lines();
    const std::string name = FileNameToCp1250(FFileName);
    switch (FRead->State) {
    case TState::TooLarge:
        return FormatMessage(STooLarge, name.c_str());
    case TState::Unreadable:
        return FormatMessage(SFOpenError, name.c_str());
    default:
        return {};
    }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    return FindValue(Lines(), section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
    std::string text = ReadString(section, key, "");
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    return ParseInteger(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteStrings(const std::string& section, const TEntries& entries) {
    const auto fail = [&] {
        RaiseError(FormatMessage(SIniFileWriteError, FileNameToCp1250(FFileName).c_str()));
    };
    // The owner's write bit decides, also for a user such as root whom nothing stops.
    if (!OwnerMayWrite(FFileName)) fail();
    // Written over the file as it is now; one that was not read whole is not replaced.
    TLoaded current = Load();
    if (current.State != TState::Read && current.State != TState::Missing) fail();
    for (const auto& [key, value] : entries)
        SetKey(current.Lines, section, key, value);
    const std::string text = JoinLines(current.Lines);
    // A file the reader would refuse is never written: it would be ignored at every start and
    // could not be saved again.
    if (text.size() > MaxFileBytes) fail();
    // Saved where a link leads, so that the link stays; its temporaries are beside the target.
    RemoveStaleTemporaries(FollowLinks(FFileName));
    if (!SaveFile(FFileName, text.data(), text.size()).empty()) fail();
    current.State = TState::Read;
    FRead = std::move(current);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    WriteStrings(section, {{key, value}});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}
