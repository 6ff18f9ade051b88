// Gettext PO files, the form translators' tools read and write: one entry per text, found by
// its context and its Czech text (msgctxt, msgid), with the language's text in msgstr.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TPoEntry {
    std::string Context;                 // UTF-8, as every text of the file
    std::string Id;                      // the Czech text
    std::string Str;                     // the language's text, "" while untranslated
    std::vector<std::string> References; // "#: file:line" of the source
    std::string Comment;                 // "#." for the translator
    bool Fuzzy = false;                  // a guess to review: built as untranslated
    int Line = 0;                        // the entry's first line in the file
    // Where each string of msgstr starts: its offset in Str and its line in the file.
    std::vector<std::pair<size_t, int>> StrLines;
};

// A language's PO file, content/po/LANG.po.
class TPoFile {
public:
    // Reads and checks the file's syntax; errors name the file and line.
    static TPoFile Read(const std::string& file);
    static TPoFile Parse(const std::string& text, const std::string& file);

    // The translated entry of a text of the sources, or nullptr while it is untranslated (or
    // only fuzzy), so that the Czech text stays. An entry of the context whose msgid is not
    // the Czech text any more is an error: the file is older than the sources.
    const TPoEntry* Find(const std::string& context, const std::string& czech);
    // "content/po/de.po:12 (de)": the line of msgstr that holds the text's byte offset.
    std::string Where(const TPoEntry& entry, size_t offset = 0) const;
    // Raises for an entry whose context starts with prefix and that no text of the sources
    // asked for: a text the sources lack.
    void CheckAllFound(const std::string& prefix) const;
    // The entry's text in the game's code page, within bytes; errors name the PO line.
    std::string Cp1250Text(const TPoEntry& entry, size_t bytes) const;

    const std::string& File() const { return FileName; }
    const std::string& Language() const { return Code; }
    const std::vector<TPoEntry>& Entries() const { return Items; }

private:
    std::string FileName;
    std::string Code;
    std::vector<TPoEntry> Items; // the header (msgid "") left out
    std::map<std::string, size_t> ByContext;
    std::vector<bool> Found;
};

// The template: a header and the entries, each with its references and comment.
std::string FormatPoTemplate(const std::vector<TPoEntry>& entries);
