/*
 * Turns UTF-8 text into the lines of text tables and back. Files are read one table each into
 * cp1250 lines; a translation then swaps whole tables for a language's lines in the page of its PO
 * file. It finds them by the Czech text, so it must run while the tables still hold that text.
 * File lines and translated lines pass through the same conversion and the same limits, and a line
 * that breaks one raises an error naming its place.
 */
#include "tools/databuilder/TextSource.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/PoTexts.h"
#include "tools/databuilder/TextFile.h"

namespace fs = std::filesystem;

// The 1-based column, in characters, of a byte offset into UTF-8 text.
size_t CharacterColumn(std::string_view utf8, size_t offset) {
    // Counts the bytes before offset that start a character and skips continuation bytes
    // (10xxxxxx): offset 2 in "čaj" lies after the two bytes of č, which gives column 2.
    size_t column = 1;
    for (size_t i = 0; i < offset && i < utf8.size(); ++i)
        column += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    return column;
}

namespace {

// One more line of a table, in the code page; where names the line in its source, whereAt
// the place of a byte of it.
template <class WhereAt>
void AddLine(std::vector<std::string>& lines, std::string_view utf8, const TCodePage& page,
             const std::string& where, WhereAt whereAt) {
    std::string converted;
    size_t bad = 0;
    if (!page.FromUtf8(utf8, converted, &bad)) {
        char32_t c = 0;
        // The copy keeps the reported place fixed whatever DecodeUtf8 does to bad, as both calls
        // stand in one expression with no set order.
        const size_t at = bad;
        RaiseError(whereAt(at) + ": the line holds " +
                   (DecodeUtf8(utf8, bad, c) ? DescribeCharacter(c) + ", which code page " +
                                                   std::to_string(page.Number()) + " cannot hold"
                                             : std::string("a byte that is not UTF-8")));
    }
    // Measured after conversion, so the limit counts bytes of the code page: 101 letters č are 202
    // bytes of UTF-8 but 101 of cp1250, and fit.
    if (converted.size() > TextLineBytes)
        RaiseError(where + ": the line is " + std::to_string(converted.size()) +
                   " bytes long; a line holds at most 101");
    if (converted.find('\0') != std::string::npos)
        RaiseError(where + ": a zero byte would end the line early");
    if (lines.size() == TextMaxLines)
        RaiseError(where + ": more than 256 lines; a table holds at most 256");
    lines.push_back(std::move(converted));
}

} // namespace

TTextSource ParseTextSource(const std::string& text, const std::string& name,
                            const std::string& file) {
    TTextSource source;
    source.File = file;
    if (!Utf8ToCp1250(name, source.Name) || source.Name.empty() || source.Name.size() > 63)
        RaiseError(file + ": the table name \"" + name + "\" must be 1 to 63 cp1250 characters");
    std::string_view rest(text);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    int lineNumber = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A final line feed adds no empty line, while empty lines inside the text count:
        // "a\n\nb\n" gives three lines.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string where = file + ":" + std::to_string(lineNumber);
        AddLine(source.Lines, line, CentralEuropeanCodePage(), where,
                [&](size_t at) { return where + ":" + std::to_string(CharacterColumn(line, at)); });
    }
    return source;
}

TTextSource ReadTextSource(const std::string& file) {
    return ParseTextSource(ReadTextFile(file, file), fs::path(file).stem().string(), file);
}

std::vector<TTextSource> ReadTextFolder(const std::string& folder) {
    return ReadSourceFolder<TTextSource>(folder, ".txt", ReadTextSource);
}

void ApplyTextTranslation(std::vector<TTextSource>& tables, TPoFile& po) {
    for (TTextSource& table : tables) {
        std::vector<std::string> czech;
        for (const std::string& line : table.Lines)
            czech.push_back(Cp1250ToUtf8(line));
        const std::string context = TableContext(Cp1250ToUtf8(table.Name));
        // The whole table is one message, so the entry is found by all its Czech lines joined, not
        // line by line.
        const TPoEntry* e = po.Find(context, TableText(czech));
        if (!e) {
            for (std::string& line : table.Lines)
                line = po.EditionText(nullptr, line, TextLineBytes, context);
            continue;
        }
        table.Lines.clear();
        table.LineWhere.clear();
        const std::string& text = e->Str;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string where = po.Where(*e, start);
            // Offsets within the line are shifted by start, since Where takes a place in the whole
            // translated string.
            AddLine(table.Lines, std::string_view(text).substr(start, end - start), po.CodePage(),
                    where, [&](size_t at) { return po.Where(*e, start + at, true); });
            table.LineWhere.push_back(where);
            start = end + 1;
        }
    }
    // Comes after the loop, when every table has been looked up; earlier, entries of later tables
    // would still count as not found.
    po.CheckAllFound("text ");
}

std::string FormatTextSource(const std::vector<std::string>& lines, const TCodePage& page) {
    std::string out;
    for (const auto& line : lines)
        out += page.ToUtf8(line) + "\n";
    return out;
}
