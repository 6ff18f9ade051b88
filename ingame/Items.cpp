/*
 * Supplies the item names on show, taking a language's list when one is set and the catalogue's
 * own otherwise. Both lists live in one shared object, and weapons and armour fall back
 * separately.
 */
#include "ingame/Items.h"

#include <cstring>

namespace {
template <typename Table> constexpr bool IdsAreIndexes(const Table& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].ID != static_cast<int32_t>(i)) return false;
    return true;
}
static_assert(IdsAreIndexes(WeaponTable), "a weapon row's ID is its index");
static_assert(IdsAreIndexes(ArmorTable), "an armour row's ID is its index");

struct TItemNames {
    std::vector<std::string> Weapons;
    std::vector<std::string> Armours;
};

TItemNames& LanguageNames() {
    static TItemNames names;
    return names;
}
} // namespace

// A name that fills all 41 characters has no ending 0, so the length is bounded by the array.
std::string WeaponName(const TWeapon& weapon) {
    return std::string(weapon.Name, strnlen(weapon.Name, sizeof weapon.Name));
}

std::string ShownWeaponName(int32_t kind) {
    const TWeapon& row = WeaponOf(kind);
    const auto& names = LanguageNames().Weapons;
    return names.empty() ? WeaponName(row) : names[static_cast<size_t>(row.ID)];
}

std::string ShownArmorName(int32_t kind) {
    const TArmor& row = ArmorOf(kind);
    const auto& names = LanguageNames().Armours;
    return names.empty() ? std::string(row.Name) : names[static_cast<size_t>(row.ID)];
}

void UseItemNames(std::vector<std::string> weapons, std::vector<std::string> armours) {
    // Clearing first means a list of the wrong length leaves the catalogue's names, not those of
    // the language used before.
    UseCatalogueItemNames();
    if (weapons.size() == WeaponTable.size()) LanguageNames().Weapons = std::move(weapons);
    if (armours.size() == ArmorTable.size()) LanguageNames().Armours = std::move(armours);
}

void UseCatalogueItemNames() {
    LanguageNames() = {};
}
