#include "tools/databuilder/PoFile.h"

#include <filesystem>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/TextFile.h"

namespace {

// Looked up in the PO header at the end of Parse; a header without it gets the Central European
// page.
constexpr const char* CodePageField = "X-Code-Page";

// The part of an entry the parser read last. It decides where a continuation string goes and which
// keyword may follow; None means no keyword has been read yet, so only comments can have been
// seen.
enum class TField { None, Context, Id, Plural, Str };

// A PO string's text between its quotes, with its C escapes undone.
std::string Unquote(std::string_view line, const std::string& where) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"')
        RaiseError(where + ": a string is written in double quotes");
    std::string out;
    // Stops before the closing quote. An escape moves i on to its own last character, so the
    // loop's ++i always lands on the next unread one.
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        char c = line[i];
        if (c == '"') RaiseError(where + ": a double quote inside a string is written \\\"");
        if (c != '\\') {
            out += c;
            continue;
        }
        // In "a\" the backslash is the last character before the closing quote, so i would now
        // point at that quote and the escape would have nothing to name.
        if (++i + 1 >= line.size()) RaiseError(where + ": the string ends in a backslash");
        // The escapes msgfmt takes: C's letters, octal \ooo and hexadecimal \xHH.
        const auto digits = [&](int base, size_t most) {
            int value = 0;
            size_t taken = 0;
            for (; taken < most && i + 1 < line.size(); ++taken, ++i) {
                const char d = line[i];
                // A character that is no digit gets the value of base itself, so the test below
                // ends the number for it just as it does for a digit too large, such as 8 in
                // octal.
                const int digit = d >= '0' && d <= '9'   ? d - '0'
                                  : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                  : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                         : base;
                if (digit >= base) break;
                value = value * base + digit;
            }
            // Only \x can get here with no digit: the octal call is made after its first digit has
            // been checked.
            if (taken == 0) RaiseError(where + ": \\x needs a hexadecimal digit");
            // Steps back on to the last digit taken, since the outer loop moves on by one. In \101
            // the three digits give 65, the letter A, and reading resumes after the final 1.
            --i;
            // Three octal digits reach 511, so the value is cut to one byte: \777 gives 255.
            return static_cast<char>(value & 0xFF);
        };
        switch (line[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case '"':
        case '\\':
        case '\'':
        case '?':
            out += line[i];
            break;
        case 'x':
            ++i;
            out += digits(16, 2);
            break;
        default:
            if (line[i] < '0' || line[i] > '7')
                RaiseError(where + ": unknown escape \\" + std::string(1, line[i]));
            out += digits(8, 3);
        }
    }
    return out;
}

// Writes the escapes that Unquote undoes; other bytes, UTF-8 letters among them, pass through as
// they are.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// The carriage return is dropped at the end only, which lets files with CRLF line ends parse like
// the others.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A text of several lines is written one line a string, as translators' tools do.
void WriteField(std::string& out, const char* keyword, const std::string& text) {
    // A newline that is the very last character doesn't count: "a\n" stays on the keyword's line,
    // while "a\nb" becomes an empty string followed by "a\n" and "b", which Parse joins again.
    const bool lines = text.find('\n') != std::string::npos && text.find('\n') + 1 < text.size();
    if (!lines) {
        out += std::string(keyword) + " " + Quote(text) + "\n";
        return;
    }
    out += std::string(keyword) + " \"\"\n";
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        out += Quote(std::string_view(text).substr(start, end - start)) + "\n";
        start = end;
    }
}

} // namespace

TPoFile TPoFile::Read(const std::string& file) {
    return Parse(ReadTextFile(file, file), file);
}

TPoFile TPoFile::Parse(const std::string& text, const std::string& file) {
    TPoFile po;
    po.FileName = file;
    po.Text = text;
    // The language code is the file's name without its extension: de.po gives de. It appears in
    // messages as the mark of the language.
    po.Code = std::filesystem::path(file).stem().string();
    std::vector<TPoEntry> entries;
    TPoEntry entry;
    TField field = TField::None;
    bool open = false; // an entry has begun (comments or keywords)
    // Closes the entry being read and resets the state for the next one. It does nothing when no
    // entry is open, so several blank lines in a row are harmless. The line passed in is the one
    // where a missing msgstr was noticed.
    auto finish = [&](int line) {
        if (!open) return;
        const std::string where = file + ":" + std::to_string(entry.Line);
        // Comments alone, after the last entry or between two, are only comments.
        if (field == TField::None) {
            entry = TPoEntry{};
            open = false;
            return;
        }
        if (field == TField::Context) RaiseError(where + ": an entry needs msgid and msgstr");
        if (field == TField::Id || field == TField::Plural)
            RaiseError(file + ":" + std::to_string(line) + ": msgstr missing");
        entries.push_back(std::move(entry));
        entry = TPoEntry{};
        field = TField::None;
        open = false;
    };
    std::string_view rest(text);
    // Left in place, the byte order mark would become part of the first line, which would then be
    // neither a comment nor a known keyword.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    int number = 0;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++number;
        const std::string where = file + ":" + std::to_string(number);
        if (line.empty()) {
            // A blank line ends the entry, so one between msgid and msgstr raises the error of a
            // missing msgstr.
            finish(number);
            continue;
        }
        // Skipped before the comment test, so such a line neither opens an entry nor closes the
        // one before it.
        if (line.substr(0, 2) == "#~") continue; // obsolete: kept by the tools, never built
        if (line[0] == '#') {
            // A comment after the strings starts the next entry.
            if (field == TField::Str) finish(number);
            // Line is where the entry begins, at its first comment or keyword; IdLine, set later,
            // is the line of the msgid itself.
            if (!open) entry.Line = number;
            open = true;
            if (line.substr(0, 2) == "#,")
                entry.Fuzzy = entry.Fuzzy || line.find("fuzzy") != std::string_view::npos;
            else if (line.substr(0, 2) == "#:")
                entry.References.emplace_back(Trimmed(line.substr(2)));
            else if (line.substr(0, 2) == "#.")
                entry.Comment += std::string(Trimmed(line.substr(2)));
            continue;
        }
        if (line[0] == '"') {
            const std::string part = Unquote(line, where);
            switch (field) {
            case TField::Context:
                entry.Context += part;
                break;
            case TField::Id:
                entry.Id += part;
                break;
            case TField::Str:
                entry.StrLines.emplace_back(entry.Str.size(), number);
                entry.Str += part;
                break;
            case TField::Plural:
                break;
            case TField::None:
                RaiseError(where + ": a string outside msgctxt, msgid or msgstr");
            }
            continue;
        }
        const size_t space = line.find_first_of(" \t");
        const std::string_view keyword = line.substr(0, space);
        // The string is unquoted before the keyword is looked at, so a line without a quoted
        // string fails with the message about quotes even if its keyword is unknown too.
        const std::string value =
            Unquote(space == std::string_view::npos ? "" : Trimmed(line.substr(space)), where);
        if (keyword == "msgctxt") {
            // Entries needn't be parted by blank lines: after a msgstr, a new msgctxt or msgid
            // closes the finished entry first. After that, any field other than None means the
            // keywords are out of order.
            if (field == TField::Str) finish(number);
            if (field != TField::None) RaiseError(where + ": msgctxt belongs before msgid");
            if (!open) entry.Line = number;
            open = true;
            field = TField::Context;
            entry.Context = value;
        } else if (keyword == "msgid") {
            if (field == TField::Str) finish(number);
            if (field != TField::None && field != TField::Context)
                RaiseError(where + ": a second msgid in one entry");
            if (!open) entry.Line = number;
            open = true;
            field = TField::Id;
            entry.Id = value;
            entry.IdLine = number;
        } else if (keyword == "msgid_plural") {
            RaiseError(where + ": the game's texts have no plural forms");
        } else if (keyword == "msgstr") {
            // This also rejects a second msgstr in one entry, as the field is then Str and no
            // longer Id.
            if (field != TField::Id) RaiseError(where + ": msgstr without its msgid");
            field = TField::Str;
            entry.StrLines.emplace_back(0, number);
            entry.Str = value;
        } else {
            RaiseError(where + ": unknown keyword " + std::string(keyword));
        }
    }
    // The last entry may end with the file, without a blank line after it.
    finish(number + 1);

    for (TPoEntry& e : entries) {
        // Both must be empty. The header stays out of Items, so it is never looked up, counted or
        // reported as unused.
        if (e.Id.empty() && e.Context.empty()) { // the header
            po.Header = e.Str;
            continue;
        }
        const std::string where = file + ":" + std::to_string(e.IdLine);
        // Entries are keyed by context alone, not by msgid. The index is taken before the
        // push_back below, so it is the place this entry is about to get.
        if (!po.ByContext.emplace(e.Context, po.Items.size()).second)
            RaiseError(where + ": a second entry of the context \"" + e.Context + "\"");
        po.Items.push_back(std::move(e));
    }
    // One flag for each entry, at the same index as in Items; Find sets them and CheckAllFound
    // reads them.
    po.Found.assign(po.Items.size(), false);
    // Every text is read as UTF-8: a file in another charset would be read wrong throughout.
    const std::string type = po.HeaderField("Content-Type");
    if (const size_t at = type.find("charset="); at != std::string::npos) {
        // The 8 is the length of "charset=". A header that names no charset is accepted and read
        // as UTF-8.
        const std::string charset = type.substr(at + 8);
        if (AnsiLowerCase(charset) != "utf-8")
            RaiseError(file + ": the header declares charset " + charset +
                       "; the PO files are UTF-8 (convert with msgconv --to-code=UTF-8)");
    }
    const std::string declared = po.HeaderField(CodePageField);
    po.Page = declared.empty() ? &CentralEuropeanCodePage() : FindCodePage(declared);
    if (!po.Page)
        RaiseError(file + ": " + CodePageField + " \"" + declared +
                   "\" is none of the code pages the game reads (1250, 1251, 1252)");
    return po;
}

void TPoFile::UseStandIn(std::shared_ptr<const TPoFile> standIn) {
    StandIn = std::move(standIn);
}

// Sets entry whenever the context exists, even if its text can't be used. The order of tests
// matters: an empty msgstr is Untranslated whatever its msgid says, and a fuzzy entry whose msgid
// has changed counts as Stale.
TPoFile::TState TPoFile::StateOf(const std::string& context, const std::string& czech,
                                 const TPoEntry** entry) const {
    const auto found = ByContext.find(context);
    *entry = found == ByContext.end() ? nullptr : &Items[found->second];
    if (!*entry || (*entry)->Str.empty()) return TState::Untranslated;
    if ((*entry)->Id != czech) return TState::Stale;
    return (*entry)->Fuzzy ? TState::Fuzzy : TState::Translated;
}

const TPoEntry* TPoFile::Find(const std::string& context, const std::string& czech) {
    const TPoEntry* e = nullptr;
    const TState state = StateOf(context, czech, &e);
    // Marked whatever the state is, so a stale or fuzzy entry isn't reported by CheckAllFound as
    // one the sources lack.
    if (const auto found = ByContext.find(context); found != ByContext.end())
        Found[found->second] = true;
    if (state == TState::Translated) return e;
    const TPoEntry* standIn = nullptr;
    if (StandIn && StandIn->StateOf(context, czech, &standIn) != TState::Translated)
        standIn = nullptr;
    const std::string instead =
        standIn ? "the " + StandIn->Code + " text stands in" : "the Czech text stands in";
    if (state == TState::Stale)
        Warned.push_back(WhereId(*e) + ": msgid of \"" + context +
                         "\" is not the Czech text of the sources any more; " + instead +
                         " until the file is merged with the new template "
                         "(see docs/translating.md)");
    else if (state == TState::Fuzzy)
        Warned.push_back(WhereId(*e) + ": \"" + context + "\" is fuzzy; " + instead +
                         " until it is reviewed");
    return standIn;
}

// Tells by address whether the entry lives in this file's Items. A copy of an entry is not held,
// so callers must pass on the reference or pointer they got.
bool TPoFile::Holds(const TPoEntry& entry) const {
    return !Items.empty() && &entry >= Items.data() && &entry < Items.data() + Items.size();
}

std::string TPoFile::Where(const TPoEntry& entry, size_t offset, bool column) const {
    if (!Holds(entry) && StandIn) return StandIn->Where(entry, offset, column);
    int line = entry.Line;
    size_t lineStart = 0;
    // The starts only grow, so the last one not beyond the offset wins. Where two are equal, as
    // after an empty msgstr "", the later line is taken, which is the one holding the text.
    for (const auto& [start, number] : entry.StrLines)
        if (start <= offset) line = number, lineStart = start;
    std::string where = FileName + ":" + std::to_string(line);
    if (column) where += ":" + std::to_string(FileColumn(line, offset - lineStart));
    return where + " (" + Code + ")";
}

// Counts columns from 1 and in characters, while the offset is in bytes of the unquoted text. For
// msgstr "a\nb" and offset 2 the quote is column 8, a is 9, the escape takes 10 and 11, and the
// result is 12.
size_t TPoFile::FileColumn(int line, size_t offset) const {
    // The file's line: the string's text starts after its opening quote, and an escape is
    // two characters there for one byte of the text.
    size_t start = 0;
    for (int n = 1; n < line; ++n) {
        const size_t end = Text.find('\n', start);
        if (end == std::string::npos) return 1;
        start = end + 1;
    }
    const std::string_view raw =
        std::string_view(Text).substr(start, Text.find('\n', start) - start);
    size_t pos = 0, column = 1;
    char32_t c;
    // Passes over the keyword, if any, up to the opening quote. A byte that doesn't decode is
    // stepped over as one column, so the loop always moves on.
    for (; pos < raw.size() && raw[pos] != '"'; ++column)
        if (!DecodeUtf8(raw, pos, c)) ++pos;
    ++pos, ++column;
    for (size_t done = 0; done < offset && pos < raw.size(); ++column) {
        if (raw[pos] == '\\') {
            pos += 2, ++done, ++column;
            continue;
        }
        const size_t before = pos;
        if (!DecodeUtf8(raw, pos, c)) ++pos;
        // A letter of two bytes adds 2 here but only one column.
        done += pos - before;
    }
    return column;
}

std::string TPoFile::WhereId(const TPoEntry& entry) const {
    if (!Holds(entry) && StandIn) return StandIn->WhereId(entry);
    return FileName + ":" + std::to_string(entry.IdLine) + " (" + Code + ")";
}

TPoCounts TPoFile::Count(const std::vector<TPoEntry>& sources) const {
    TPoCounts counts;
    for (const TPoEntry& source : sources) {
        const TPoEntry* e = nullptr;
        switch (StateOf(source.Context, source.Id, &e)) {
        case TState::Translated:
            ++counts.Translated;
            break;
        case TState::Stale:
            // A stale entry is counted under Fuzzy as well, so Translated, Fuzzy and Untranslated
            // together add up to the number of sources. With 6 translated, 1 stale, 1 fuzzy and 2
            // untranslated, Fuzzy grows by 2 and the sum is 10.
            ++counts.Stale;
            [[fallthrough]];
        case TState::Fuzzy:
            ++counts.Fuzzy;
            break;
        case TState::Untranslated:
            ++counts.Untranslated;
            break;
        }
    }
    return counts;
}

// Call it once all texts under the prefix have been through Find, or entries still to be asked for
// raise the error. An empty prefix checks the whole file.
void TPoFile::CheckAllFound(const std::string& prefix) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (!Found[i] && Items[i].Context.compare(0, prefix.size(), prefix) == 0)
            RaiseError(WhereId(Items[i]) + ": the sources have no text of the context \"" +
                       Items[i].Context + "\"");
}

std::string TPoFile::HeaderField(const std::string& name) const {
    // The colon is part of the key, so X-Language-Name doesn't match the line of
    // X-Language-Name-English. Case counts, and a missing field gives the same empty string as a
    // blank one.
    const std::string key = name + ":";
    for (size_t start = 0; start < Header.size();) {
        size_t end = Header.find('\n', start);
        if (end == std::string::npos) end = Header.size();
        const std::string_view line = std::string_view(Header).substr(start, end - start);
        if (line.substr(0, key.size()) == key) return std::string(Trimmed(line.substr(key.size())));
        start = end + 1;
    }
    return {};
}

std::string TPoFile::EditionText(const TPoEntry* entry, const std::string& czech, size_t bytes,
                                 const std::string& context) const {
    if (!entry) {
        // The Czech text stands in: in the edition's code page, if it holds its letters.
        const std::string utf8 = Cp1250ToUtf8(czech);
        std::string converted;
        size_t bad = 0;
        if (!Page->FromUtf8(utf8, converted, &bad)) {
            char32_t c = 0;
            DecodeUtf8(utf8, bad, c);
            RaiseError(FileName + " (" + Code + "): \"" + context +
                       "\" is untranslated, and its Czech text holds " + DescribeCharacter(c) +
                       ", which code page " + std::to_string(Page->Number()) +
                       " cannot hold: translate it");
        }
        return converted;
    }
    std::string converted;
    size_t bad = 0;
    if (!Page->FromUtf8(entry->Str, converted, &bad)) {
        char32_t c = 0;
        // DecodeUtf8 moves its position on, so the offset of the bad character is kept for Where.
        const size_t at = bad;
        const std::string what = DecodeUtf8(entry->Str, bad, c)
                                     ? DescribeCharacter(c) + ", which code page " +
                                           std::to_string(Page->Number()) + " cannot hold"
                                     : std::string("a byte that is not UTF-8");
        RaiseError(Where(*entry, at, true) + ": \"" + entry->Context + "\" holds " + what);
    }
    // The escapes \0 and \x00 can put such a byte into a text.
    if (converted.find('\0') != std::string::npos)
        RaiseError(Where(*entry) + ": \"" + entry->Context + "\" holds a zero byte");
    // Measured after conversion, since that is what the field stores: č is two bytes in UTF-8 but
    // one in code page 1250. A text of exactly the given size passes.
    if (converted.size() > bytes)
        RaiseError(Where(*entry) + ": " + PoExcerpt(entry->Str) + " is " +
                   std::to_string(converted.size()) + " bytes; the field holds " +
                   std::to_string(bytes));
    return converted;
}

std::string FormatPoTemplate(const std::vector<TPoEntry>& entries) {
    std::string out = "# The game's texts, extracted from its Czech sources by the data builder.\n"
                      "msgid \"\"\n"
                      "msgstr \"\"\n"
                      "\"Project-Id-Version: Kelvora\\n\"\n"
                      // The placeholders msginit fills in when it makes a language's file.
                      "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
                      "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
                      "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
                      "\"Language: \\n\"\n"
                      // The language's names in itself and in English, for the lists of editions.
                      "\"X-Language-Name: \\n\"\n"
                      "\"X-Language-Name-English: \\n\"\n"
                      "\"MIME-Version: 1.0\\n\"\n"
                      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    // Comments and references go out unescaped, so they must hold no newline: the rest would land
    // on a line of its own that Parse rejects. Contexts and msgids are quoted and may hold one.
    for (const TPoEntry& e : entries) {
        out += "\n";
        if (!e.Comment.empty()) out += "#. " + e.Comment + "\n";
        for (const std::string& r : e.References)
            out += "#: " + r + "\n";
        out += "msgctxt " + Quote(e.Context) + "\n";
        WriteField(out, "msgid", e.Id);
        out += "msgstr \"\"\n";
    }
    return out;
}

std::string PoExcerpt(std::string_view utf8) {
    constexpr size_t MostShown = 80;
    if (utf8.size() <= MostShown) return "\"" + std::string(utf8) + "\"";
    // utf8[cut] is the first byte left out. If a two-byte letter sits at 79 and 80, byte 80 is a
    // continuation, so cut drops to 79 and the whole letter is left out.
    size_t cut = MostShown;
    // Not inside a character: UTF-8 continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + std::string(utf8.substr(0, cut)) + "...\" (" + std::to_string(utf8.size()) +
           " bytes)";
}
