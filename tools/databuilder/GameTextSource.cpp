#include "tools/databuilder/GameTextSource.h"

#include "data/GameTexts.h"
#include "ingame/Items.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TextSource.h"
#include "tools/databuilder/TomlCheck.h"

namespace {

std::string ReadLine(const toml::node& node, size_t bytes, const std::string& where) {
    auto text = node.value_exact<std::string>();
    if (!text) RaiseError(where + " must be a string");
    std::string converted;
    if (!Utf8ToCp1250(*text, converted) || converted.find('\0') != std::string::npos)
        RaiseError(where + ": a character that cp1250 cannot hold (or bad UTF-8)");
    if (converted.empty()) RaiseError(where + " is empty");
    if (converted.size() > bytes)
        RaiseError(where + " \"" + *text + "\" is " + std::to_string(converted.size()) +
                   " bytes; it holds " + std::to_string(bytes));
    return converted;
}

std::vector<std::string> ReadNames(const toml::table& names, const char* key, size_t rows,
                                   size_t bytes, const std::string& file) {
    const std::string where = file + ": Names." + key;
    const toml::node* node = names.get(key);
    if (!node) RaiseError(where + " missing");
    const toml::array* list = node->as_array();
    if (!list || list->size() != rows)
        RaiseError(where + " must list " + std::to_string(rows) +
                   " names, one per catalogue row from row 0");
    std::vector<std::string> out;
    for (size_t i = 0; i < rows; ++i)
        out.push_back(ReadLine((*list)[i], bytes, where + "[" + std::to_string(i) + "]"));
    return out;
}

} // namespace

TGameTextSource ReadGameTextSource(const std::string& file) {
    const toml::table root = ParseTomlFile(file);
    CheckKeys(root, {"Texts", "Names"}, file);
    TGameTextSource source;
    if (const toml::node* node = root.get("Texts")) {
        const toml::table* texts = node->as_table();
        if (!texts) RaiseError(file + ": Texts must be a table");
        for (const auto& [key, value] : *texts) {
            const std::string where = file + ": Texts." + std::string(key.str());
            const TGameTextEntry* entry = FindGameText(key.str());
            if (!entry) RaiseError(where + ": the program writes no text of that key");
            source.Texts[entry->Key] = ReadLine(value, TextLineBytes, where);
        }
    }
    const toml::node* node = root.get("Names");
    const toml::table* names = node ? node->as_table() : nullptr;
    if (!names) RaiseError(file + ": Names missing (a table of Weapons and Armours)");
    CheckKeys(*names, {WeaponNamesTable, ArmorNamesTable}, file + ": Names");
    source.WeaponNames =
        ReadNames(*names, WeaponNamesTable, WeaponTable.size(), sizeof(TWeapon::Name), file);
    source.ArmorNames = ReadNames(*names, ArmorNamesTable, ArmorTable.size(), TextLineBytes, file);

    std::vector<std::string> all = source.WeaponNames;
    all.insert(all.end(), source.ArmorNames.begin(), source.ArmorNames.end());
    CheckGameTextFits(source.Texts, all, file);
    return source;
}
