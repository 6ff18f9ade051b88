/*
 * Gathers the program texts and the weapon and armour names of one edition, looking up each Czech
 * original in the PO file under its context. The origins filled in along the way let the final fit
 * check tell where a text came from.
 */
#include "tools/databuilder/GameTextSource.h"

#include "data/GameTexts.h"
#include "ingame/Items.h"
#include "platform/core/Cp1250.h"
#include "tools/databuilder/PoTexts.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TextSource.h"

namespace {

// A name of each row: a row that repeats an earlier row's name takes that row's translation.
template <class Table, class Name, class Context>
std::vector<std::string> ReadNames(const Table& table, Name name, Context context, size_t bytes,
                                   TPoFile& po, TTextOrigins& origins) {
    // For rows named A, B, A the third reuses the first's result and only the first's context is
    // looked up, yet the list keeps one name per row.
    std::vector<std::string> names;
    std::map<std::string, std::string> translated;
    for (size_t row = 0; row < table.size(); ++row) {
        const std::string czech = name(table[row]);
        if (!translated.contains(czech)) {
            const TPoEntry* e = po.Find(context(row), Cp1250ToUtf8(czech));
            // Called even when no entry was found, so EditionText must accept null; the byte limit
            // is passed for either case.
            translated[czech] = po.EditionText(e, czech, bytes, context(row));
            if (e) origins.ByName[translated[czech]] = po.Where(*e);
        }
        names.push_back(translated[czech]);
    }
    return names;
}

} // namespace

// A null PO file yields the Czech texts and records no origins.
std::map<std::string, std::string> ReadProgramTexts(TPoFile* po, TTextOrigins& origins) {
    std::map<std::string, std::string> texts;
    for (const TGameTextEntry& key : GameTextEntries) {
        const TPoEntry* e =
            po ? po->Find(ProgramContext(key.Key), Cp1250ToUtf8(key.Czech)) : nullptr;
        texts[key.Key] =
            po ? po->EditionText(e, key.Czech, TextLineBytes, ProgramContext(key.Key)) : key.Czech;
        // An entry exists only if there is a PO file, so po cannot be null here.
        if (e) origins.ByKey[key.Key] = po->Where(*e);
    }
    return texts;
}

TGameTextSource ReadGameTextSource(TPoFile& po) {
    TGameTextSource source;
    TTextOrigins origins;
    origins.Fallback = po.File() + " (" + po.Language() + ")";
    source.Texts = ReadProgramTexts(&po, origins);
    source.WeaponNames = ReadNames(
        WeaponTable, [](const TWeapon& w) { return WeaponName(w); }, WeaponContext,
        sizeof(TWeapon::Name), po, origins);
    source.ArmorNames = ReadNames(
        ArmorTable, [](const TArmor& a) { return std::string(a.Name); }, ArmourContext,
        TextLineBytes, po, origins);
    // Must follow all the lookups above, since it judges which entries of each context were found.
    po.CheckAllFound("program ");
    po.CheckAllFound("weapon ");
    po.CheckAllFound("armour ");

    std::vector<std::string> all = source.WeaponNames;
    all.insert(all.end(), source.ArmorNames.begin(), source.ArmorNames.end());
    CheckGameTextFits(source.Texts, all, origins);
    return source;
}
