/*
 * Collects the Czech texts to translate as PO entries, and measures each language's PO file
 * against them. ExtractTexts runs four passes, over menus, text tables, pictures and the program's
 * own tables, which append to one vector through Add; the context functions give each entry the
 * key its translation is found by. WritePoTemplate writes that list as the template, while
 * WriteEditionTable counts the PO files against it, so both work from the same set of texts. Texts
 * from the content files are UTF-8 already; those of the program's tables and the names in a
 * TMenuDef are converted from cp1250.
 */
#include "tools/databuilder/PoTexts.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "data/GameTexts.h"
#include "ingame/Items.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/MenuSource.h"
#include "tools/databuilder/TextFile.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TomlCheck.h"

namespace fs = std::filesystem;

namespace {

std::string LineOf(const toml::node& node) {
    return std::to_string(node.source().begin.line);
}

// Drops an empty text: in a PO file the empty msgid belongs to the header, so such an entry would
// clash with it. Callers therefore pass "" for a value that is absent or not a string.
void Add(std::vector<TPoEntry>& entries, std::string context, std::string id, std::string reference,
         std::string comment = "") {
    if (id.empty()) return;
    TPoEntry e;
    e.Context = std::move(context);
    e.Id = std::move(id);
    e.References.push_back(std::move(reference));
    e.Comment = std::move(comment);
    entries.push_back(std::move(e));
}

// Reads each menu twice: the TOML tree has the line numbers for the references, and the TMenuDef
// has the widths that MenuTextRoom turns into a note for the translator.
void ExtractMenus(const fs::path& folder, const std::string& shown,
                  std::vector<TPoEntry>& entries) {
    for (const std::string& file : ListSourceFiles(folder.string(), ".toml")) {
        const std::string menu = fs::path(file).stem().string();
        const std::string reference = shown + "/" + fs::path(file).filename().string() + ":";
        const toml::table root = ParseTomlFile(file);
        const TMenuDef def = ReadMenuSource(file).Def;
        if (const toml::node* cap = root.get("MenuCap"))
            Add(entries, MenuCapContext(menu), cap->value_or(std::string()),
                reference + LineOf(*cap), MenuTextRoom(def, -1));
        const toml::array* buttons = root.get("Button") ? root.get("Button")->as_array() : nullptr;
        if (!buttons) continue;
        for (const toml::node& node : *buttons) {
            const toml::table* button = node.as_table();
            const toml::node* caption = button ? button->get("Caption") : nullptr;
            const toml::node* name = button ? button->get("Name") : nullptr;
            // Without a name there is no context to find the translation by, so such a button
            // gives no entry.
            if (!caption || !name) continue;
            const std::string buttonName = name->value_or(std::string());
            std::string room = "a button's caption";
            // Matched by name, not by position in the array, since buttons skipped above would
            // shift a count. The general note stays when no button of the definition has the name.
            for (int k = 0; k < def.ButtonCount && k < MaxMenuButtons; ++k)
                if (Cp1250ToUtf8(def.Buttons[k].Name) == buttonName) room = MenuTextRoom(def, k);
            Add(entries, ButtonContext(menu, buttonName), caption->value_or(std::string()),
                reference + LineOf(*caption), room);
        }
    }
}

// Makes one entry of a whole table, so a translator sees its lines together.
void ExtractTables(const fs::path& folder, const std::string& shown,
                   std::vector<TPoEntry>& entries) {
    for (const std::string& file : ListSourceFiles(folder.string(), ".txt")) {
        std::string text = ReadTextFile(file, file);
        // A UTF-8 byte order mark would otherwise become part of the first line, and so of the
        // msgid.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        std::vector<std::string> lines;
        // A newline ends a line rather than starting another: "a\nb" and "a\r\nb\r\n" both give
        // the two lines a and b, while a blank line between others is kept. An empty file gives no
        // lines, hence an empty text that Add drops.
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            start = end + 1;
        }
        Add(entries, TableContext(fs::path(file).stem().string()), TableText(lines),
            shown + "/" + fs::path(file).filename().string() + ":1",
            "a text table: one line of the screen a line, each ended by \\n; " +
                TableLineRoom(fs::path(file).stem().string(), lines.size()));
    }
}

// Takes from each picture's params only those its SVG uses as words; colours, sizes and positions
// are passed over.
void ExtractPictures(const fs::path& folder, const std::string& shown,
                     std::vector<TPoEntry>& entries) {
    for (const std::string& file : ListSourceFiles(folder.string(), ".toml")) {
        const std::string list = fs::path(file).stem().string();
        const toml::table root = ParseTomlFile(file);
        const toml::array* pictures =
            root.get("picture") ? root.get("picture")->as_array() : nullptr;
        if (!pictures) continue;
        for (const toml::node& node : *pictures) {
            const toml::table* picture = node.as_table();
            const toml::table* params =
                picture && picture->get("params") ? picture->get("params")->as_table() : nullptr;
            if (!params || !picture->get("name") || !picture->get("svg")) continue;
            const std::string name = picture->get("name")->value_or(std::string());
            const std::string svg =
                (folder / picture->get("svg")->value_or(std::string())).string();
            // The picture's file is read, and the list file that names it is where it is named.
            const std::set<std::string> texts =
                TextParams(ReadTextFile(svg, file)); // NOLINT(readability-suspicious-call-argument)
            for (const auto& [key, value] : *params) {
                const std::string param(key.str());
                if (!texts.contains(param)) continue;
                const std::string room = PictureTextRoom(list, name, param);
                // A param that is not a string, such as a number, comes out empty here and Add
                // leaves it out.
                Add(entries, PictureContext(list, name, param), value.value_or(std::string()),
                    shown + "/" + fs::path(file).filename().string() + ":" + LineOf(value),
                    "a text drawn in the picture" + (room.empty() ? "" : ": " + room));
            }
        }
    }
}

// A note of where the text is shown and its room, after what the text is.
std::string WithRoom(const std::string& what, const std::string& room) {
    return room.empty() ? what : what + "; " + room;
}

// Takes the texts that stand in the program's tables, not in the content folder. The menus serve
// only to work out the room of lines drawn inside buttons.
void ExtractProgram(const std::vector<TMenuSource>& menus, std::vector<TPoEntry>& entries) {
    for (const TGameTextEntry& e : GameTextEntries)
        Add(entries, ProgramContext(e.Key), Cp1250ToUtf8(e.Czech), "data/GameTexts.cpp",
            WithRoom("written by the program; the spaces at either end are part of the line",
                     ProgramTextRoom(e.Key, menus)));
    const std::string nameRoom = ItemNameRoom();
    std::set<std::string> seen;
    // Rows that share a name give one entry, under the first such row: names A, A, B in rows 0 to
    // 2 give "weapon 0" and "weapon 2". Reordering the catalogue thus changes contexts, and
    // existing translations no longer match them.
    for (size_t row = 0; row < WeaponTable.size(); ++row)
        if (seen.insert(WeaponName(WeaponTable[row])).second)
            Add(entries, WeaponContext(row), Cp1250ToUtf8(WeaponName(WeaponTable[row])),
                "ingame/Items.h", WithRoom("a weapon's name, at most 41 bytes", nameRoom));
    // Emptied so that an armour named like a weapon still gets its own entry.
    seen.clear();
    for (size_t row = 0; row < ArmorTable.size(); ++row)
        if (seen.insert(ArmorTable[row].Name).second)
            Add(entries, ArmourContext(row), Cp1250ToUtf8(ArmorTable[row].Name), "ingame/Items.h",
                WithRoom("an armour's name", nameRoom));
}

} // namespace

// The contexts are the keys of the PO files: changing the wording of one here cuts the existing
// translations off from their texts. The leading word keeps the kinds apart.
std::string MenuCapContext(const std::string& menu) {
    return "menu " + menu + " MenuCap";
}
std::string ButtonContext(const std::string& menu, const std::string& button) {
    return "menu " + menu + " button " + button;
}
std::string TableContext(const std::string& table) {
    return "text " + table;
}
std::string PictureContext(const std::string& list, const std::string& picture,
                           const std::string& param) {
    return "picture " + list + " " + picture + " " + param;
}
std::string ProgramContext(const std::string& key) {
    return "program " + key;
}
// The row counts from 0, as the index into WeaponTable.
std::string WeaponContext(size_t row) {
    return "weapon " + std::to_string(row);
}
std::string ArmourContext(size_t row) {
    return "armour " + std::to_string(row);
}

// Finds each <text element and looks for ${...} between its tags, up to </text>. In <text
// fill="${c}">${label}<tspan>${n}</tspan></text> it finds label and n but not c. The set absorbs a
// param used twice.
std::set<std::string> TextParams(const std::string& svg) {
    std::set<std::string> params;
    for (size_t open = svg.find("<text"); open != std::string::npos;
         open = svg.find("<text", open + 1)) {
        const size_t close = svg.find("</text>", open);
        // The words between the element's tags, not its attributes (a colour, a position).
        for (size_t words = svg.find('>', open); words < close; words = svg.find('>', words)) {
            // The words run from the end of one tag to the start of the next. Going on from there,
            // the search for '>' skips the next tag whole; past </text> it lands beyond close,
            // which ends the loop.
            const size_t tag = std::min(svg.find('<', words + 1), close);
            const std::string part = svg.substr(words + 1, tag - words - 1);
            for (size_t at = part.find("${"); at != std::string::npos;
                 at = part.find("${", at + 2)) {
                const size_t end = part.find('}', at);
                if (end != std::string::npos) params.insert(part.substr(at + 2, end - at - 2));
            }
            words = tag;
        }
    }
    return params;
}

// The last line gets its newline too, so the text has as many newlines as the table has lines: "a"
// and "" give "a\n\n".
std::string TableText(const std::vector<std::string>& utf8Lines) {
    std::string text;
    for (const std::string& line : utf8Lines)
        text += line + "\n";
    return text;
}

std::vector<TPoEntry> ExtractTexts(const std::string& contentFolder) {
    // Made canonical below, so that a path like "." still gives the folder's real name in the
    // references.
    const fs::path folder(contentFolder);
    // References start at the content folder, as the tree names it.
    const std::string shown = fs::weakly_canonical(folder).filename().string();
    std::vector<TPoEntry> entries;
    ExtractMenus(folder / "menus", shown + "/menus", entries);
    ExtractTables(folder / "texts", shown + "/texts", entries);
    ExtractPictures(folder / "pictures", shown + "/pictures", entries);
    // Goes last and reads the menus again, as whole sources, because a program text's room may
    // depend on the width of a button in any of them.
    ExtractProgram(ReadMenuFolder((folder / "menus").string()), entries);
    return entries;
}

void WritePoTemplate(const std::string& contentFolder, const std::string& output) {
    const std::string text = FormatPoTemplate(ExtractTexts(contentFolder));
    WriteWholeFile(output, std::vector<uint8_t>(text.begin(), text.end()));
}

// Extracts the sources once and counts every language against them, so each line's translated,
// fuzzy and untranslated texts add up to the same total.
std::vector<std::string> WriteEditionTable(const std::string& contentFolder,
                                           const std::string& output) {
    const std::vector<TPoEntry> sources = ExtractTexts(contentFolder);
    const std::string all = std::to_string(sources.size());
    // Czech has no PO file to count: it is the source, so its line is written as complete.
    std::string table = "cs\tČeština\tCzech\t" + all + "\t0\t0\t100\n";
    std::vector<std::string> notes;
    for (const std::string& file :
         ListSourceFiles((fs::path(contentFolder) / "po").string(), ".po")) {
        const TPoFile po = TPoFile::Read(file);
        std::string names;
        for (const char* field : {"X-Language-Name", "X-Language-Name-English"}) {
            const std::string name = po.HeaderField(field);
            // The names become columns of a tab-separated line: a tab inside one would shift the
            // columns after it, and an empty one would leave a language without a name.
            if (name.empty() || name.find('\t') != std::string::npos)
                RaiseError(file + ": its header names the language in \"" + field +
                           ": ...\\n\" (X-Language-Name as its speakers write it, "
                           "X-Language-Name-English in English)");
            names += "\t" + name;
        }
        const TPoCounts counts = po.Count(sources);
        table += po.Language() + names + "\t" + std::to_string(counts.Translated) + "\t" +
                 std::to_string(counts.Fuzzy) + "\t" + std::to_string(counts.Untranslated) + "\t" +
                 std::to_string(counts.Percent()) + "\n";
        std::string note = po.Language() + ": " + std::to_string(counts.Translated) +
                           " translated, " + std::to_string(counts.Fuzzy) + " fuzzy, " +
                           std::to_string(counts.Untranslated) + " untranslated";
        // Stale texts are already among the fuzzy ones, so they are named in brackets and not as a
        // further count.
        if (counts.Stale)
            note += " (" + std::to_string(counts.Stale) +
                    " of the fuzzy older than the sources: merge the file with the new template)";
        notes.push_back(note);
    }
    // Written only once every PO file has been read, so an error in one of them comes before the
    // output is touched.
    WriteWholeFile(output, std::vector<uint8_t>(table.begin(), table.end()));
    return notes;
}
