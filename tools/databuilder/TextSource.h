// Text tables from UTF-8 text files: one table per file, named by the file's stem, one line of
// the table per line of the file.
#pragma once
#include <string>
#include <vector>

#include "platform/core/CodePage.h"

inline constexpr size_t TextLineBytes = 101;
inline constexpr size_t TextMaxLines = 256;

struct TTextSource {
    std::string Name;                   // cp1250
    std::vector<std::string> Lines;     // cp1250
    std::string File;                   // the source, for errors
    std::vector<std::string> LineWhere; // a language's line by line, for errors; else File:line
};

// Converts the file's text to cp1250 lines; a line longer than 101 bytes, more than 256 lines,
// bad UTF-8 or a character that cp1250 cannot hold raise an error with the file and line.
TTextSource ParseTextSource(const std::string& text, const std::string& name,
                            const std::string& file);
TTextSource ReadTextSource(const std::string& file);
// Every *.txt of a folder, in name order.
std::vector<TTextSource> ReadTextFolder(const std::string& folder);

class TPoFile;
// Replaces each table that the language's PO file translates, whole: its lines may be more or
// fewer than the Czech ones. An entry for a table the tables lack is an error.
void ApplyTextTranslation(std::vector<TTextSource>& tables, TPoFile& po);

// The lines (in the page) back as UTF-8 text, one per line, in the source's form.
std::string FormatTextSource(const std::vector<std::string>& lines,
                             const TCodePage& page = CentralEuropeanCodePage());
