/*
 * Reads and writes single values of an INI text file, going back to the file on each call instead
 * of keeping a parsed copy. A read loads the text, splits it into lines and searches them for the
 * key; the integer and boolean readers convert the string this gives. A write replaces or inserts
 * one line among those it has just read, then puts the whole text in place through a temporary
 * file. Section and key names are compared with AnsiSameText in both directions.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Cp1250.h"
#include "platform/Errors.h"

namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The defaults serve a file that does not exist yet: CRLF line ends, the last line included.
struct TLines {
    std::vector<std::string> Lines; // without their line ends
    std::string Eol = "\r\n";
    bool EndsWithEol = true;
};

// Nothing when the file cannot be opened; an empty file gives an empty string instead.
std::optional<std::string> ReadText(const std::string& fileName) {
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

TLines SplitLines(const std::string& text) {
    TLines result;
    size_t start = 0;
    // Skips a UTF-8 byte order mark, which would otherwise hide a section header on the first
    // line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The first line break decides for the whole file, so a rewrite gives mixed line ends that one
    // style.
    const size_t firstLf = text.find('\n');
    if (firstLf != std::string::npos && (firstLf == 0 || text[firstLf - 1] != '\r'))
        result.Eol = "\n";
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.Lines.push_back(std::move(line));
        // "a\nb" ends here with two lines and EndsWithEol false; "a\nb\n" gives the same two lines
        // but leaves the loop with it still true.
        if (end == std::string::npos) {
            result.EndsWithEol = false;
            break;
        }
        start = end + 1;
    }
    return result;
}

// "[name]" gives the name; nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the bracket is ignored: "[ Sound ] x" gives "Sound".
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

// The first matching key wins. A section that appears twice is searched in both places, since each
// header sets inSection anew.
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
        // Only the first '=' separates, so "a=b=c" gives "b=c" for the key a.
        std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
        // A value in matching quotes is given without them.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

// Takes an optional sign, an optional '$' for hexadecimal, then digits to the very end; an empty
// text or a stray character gives nothing.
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
        // The limit is checked after each digit, so value is at most UINT32_MAX before the next
        // multiplication and cannot overflow 64 bits.
        value = value * (hex ? 16 : 10) + digit;
        // Hexadecimal takes all 32 bits; decimal must stay in range.
        if (value > (hex ? int64_t{UINT32_MAX} : int64_t{INT32_MAX} + (negative ? 1 : 0)))
            return std::nullopt;
    }
    // The upper half of the 32-bit range becomes negative: "$FFFFFFFF" gives -1.
    if (hex) value = static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<int>(negative ? -value : value);
}

bool OwnerMayWrite(const std::string& fileName) {
    struct stat st;
    // A missing file counts as writable, so that the first write can create it; another failure of
    // stat does not.
    if (stat(fileName.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    const auto text = ReadText(FFileName);
    if (!text) return defaultValue;
    return FindValue(SplitLines(*text), section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
    // A missing key or file gives "", which ParseInteger refuses, so the default comes back just
    // as for a malformed number.
    std::string text = ReadString(section, key, "");
    // C notation is turned into the '$' form that ParseInteger knows: "0x1F" becomes "$1F" and
    // gives 31. With a sign in front it is not recognised, and the default is returned.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    return ParseInteger(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
    // A nonzero number is true; a word such as "true" is not a number and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // The steps after a call to fail rely on its not returning.
    const auto fail = [&] { RaiseError(FormatMessage(SIniFileWriteError, FFileName.c_str())); };
    // The owner's write bit decides, also for a user such as root whom nothing stops.
    if (!OwnerMayWrite(FFileName)) fail();
    const auto text = ReadText(FFileName);
    TLines lines = text ? SplitLines(*text) : TLines{};
    if (!text) lines.Lines.clear();
    // A line break inside the value would make lines of its own.
    std::string clean = value;
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';
    const std::string entry = key + "=" + clean;

    bool inSection = false, done = false;
    // Where a new entry would go: after the section's header or its last line that is not blank.
    // With "[A]", "x=1", "", "[B]", a new key in A moves this from 1 to 2 and lands before the
    // blank line that separates the sections.
    size_t insertAt = std::string::npos;
    for (size_t i = 0; i < lines.Lines.size() && !done; ++i) {
        if (auto name = SectionName(lines.Lines[i])) {
            // The section ended without the key, and insertAt already marks its place.
            if (inSection) break;
            inSection = AnsiSameText(*name, section);
            if (inSection) insertAt = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (auto k = KeyName(lines.Lines[i]); k && AnsiSameText(*k, key)) {
            lines.Lines[i] = entry;
            done = true;
        } else if (!Trim(lines.Lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (insertAt != std::string::npos) {
            lines.Lines.insert(lines.Lines.begin() + static_cast<ptrdiff_t>(insertAt), entry);
        } else {
            // No such section yet: it is added at the end of the file together with its first
            // entry.
            lines.Lines.push_back("[" + section + "]");
            lines.Lines.push_back(entry);
        }
    }
    std::string out;
    for (size_t i = 0; i < lines.Lines.size(); ++i) {
        out += lines.Lines[i];
        // The last line stays without a line end only if it had none and an existing entry was
        // replaced; an added entry always gets one.
        if (i + 1 < lines.Lines.size() || lines.EndsWithEol || !done) out += lines.Eol;
    }

    // A new file beside the old one, renamed over it, so that a crash leaves one or the other.
    struct stat st;
    // mkstemp creates a file for its owner alone, so the old file's permissions are carried over,
    // or 0644 given to a new one.
    const mode_t mode = stat(FFileName.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    std::string temp = FFileName + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) fail();
    bool ok = fchmod(fd, mode) == 0;
    // write may take only part of the data, so the loop goes on from what was written and repeats
    // a call that a signal interrupted.
    for (size_t written = 0; ok && written < out.size();) {
        const ssize_t n = write(fd, out.data() + written, out.size() - written);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file. Here and in the next line ok comes last, so that the descriptor is closed
    // even after an earlier failure.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), FFileName.c_str()) == 0;
    // Up to the rename the old file is untouched, so a failure costs only the temporary one.
    if (!ok) {
        unlink(temp.c_str());
        fail();
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    // Stored as a number because ReadBool parses one.
    WriteString(section, key, value ? "1" : "0");
}
