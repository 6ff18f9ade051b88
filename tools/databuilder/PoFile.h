// Gettext PO files, the form translators' tools read and write: one entry per text, found by
// its context and its Czech text (msgctxt, msgid), with the language's text in msgstr.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/CodePage.h"

struct TPoEntry {
    std::string Context;                 // UTF-8, as every text of the file
    std::string Id;                      // the Czech text
    std::string Str;                     // the language's text, "" while untranslated
    std::vector<std::string> References; // "#: file:line" of the source
    std::string Comment;                 // "#." for the translator
    bool Fuzzy = false;                  // a guess to review: built as untranslated
    int Line = 0;                        // the entry's first line in the file
    int IdLine = 0;                      // the line of its msgid, which errors point at
    // Where each string of msgstr starts: its offset in Str and its line in the file.
    std::vector<std::pair<size_t, int>> StrLines;
};

// How far a language's file translates the texts of the sources.
struct TPoCounts {
    size_t Translated = 0;
    size_t Fuzzy = 0; // marked fuzzy, or stale: its msgid is not the Czech text any more
    size_t Stale = 0; // of those, the stale ones, which merging with the template marks fuzzy
    size_t Untranslated = 0;
    size_t Total() const { return Translated + Fuzzy + Untranslated; }
    // Whole percent, rounded down, so that only a complete file says 100.
    size_t Percent() const { return Total() ? Translated * 100 / Total() : 100; }
};

// A language's PO file, content/po/LANG.po.
class TPoFile {
public:
    // Reads and checks the file's syntax; errors name the file and line.
    static TPoFile Read(const std::string& file);
    static TPoFile Parse(const std::string& text, const std::string& file);

    // The language whose texts stand in for what this file leaves untranslated, fuzzy or stale
    // (the English file for every other language), so that a file older than the sources
    // still builds.
    void UseStandIn(std::shared_ptr<const TPoFile> standIn);
    // The entry whose text a text of the sources takes: this file's translation, else the
    // stand-in's, else nullptr for the Czech text. A fuzzy entry, and one whose msgid is not
    // the Czech text any more, is warned about (see Warnings).
    const TPoEntry* Find(const std::string& context, const std::string& czech);
    // "content/po/de.po:12 (de)": the line of msgstr that holds the text's byte offset, with
    // "content/po/de.po:12:7 (de)" the column (in characters) where that byte stands; in the
    // file the entry is from.
    std::string Where(const TPoEntry& entry, size_t offset = 0, bool column = false) const;
    // The same at the entry's msgid, for what is wrong with the entry as a whole.
    std::string WhereId(const TPoEntry& entry) const;
    // What Find found to warn about, one line each, as "FILE:LINE (LANG): ...".
    const std::vector<std::string>& Warnings() const { return Warned; }
    // The file's state against the texts of the sources (the template's entries).
    TPoCounts Count(const std::vector<TPoEntry>& sources) const;
    // Raises for an entry whose context starts with prefix and that no text of the sources
    // asked for: a text the sources lack.
    void CheckAllFound(const std::string& prefix) const;
    // The text in the edition's code page, within bytes: the entry's, or the Czech text of the
    // sources (cp1250) while the entry is nullptr. Errors name the PO line and column, or the
    // entry to translate.
    std::string EditionText(const TPoEntry* entry, const std::string& czech, size_t bytes,
                            const std::string& context) const;
    // A field of the header ("X-Code-Page", "X-Language-Name"), "" when it has none.
    std::string HeaderField(const std::string& name) const;
    // The code page the header declares in X-Code-Page (1250 without one); an unknown one is an
    // error.
    const TCodePage& CodePage() const { return *Page; }

    const std::string& File() const { return FileName; }
    const std::string& Language() const { return Code; }
    const std::vector<TPoEntry>& Entries() const { return Items; }

private:
    enum class TState { Translated, Fuzzy, Stale, Untranslated };
    TState StateOf(const std::string& context, const std::string& czech,
                   const TPoEntry** entry) const;
    bool Holds(const TPoEntry& entry) const;
    size_t FileColumn(int line, size_t offset) const;
    std::string FileName;
    std::string Code;
    std::vector<TPoEntry> Items; // the header (msgid "") left out
    std::string Header;
    std::string Text; // the file, for the columns of errors
    const TCodePage* Page = nullptr;
    std::map<std::string, size_t> ByContext;
    std::vector<bool> Found;
    std::shared_ptr<const TPoFile> StandIn;
    std::vector<std::string> Warned;
};

// The template: a header and the entries, each with its references and comment.
std::string FormatPoTemplate(const std::vector<TPoEntry>& entries);

// A text quoted for a message: whole up to 80 bytes, else its start and its length, so that a
// huge msgstr is not printed whole.
std::string PoExcerpt(std::string_view utf8);
