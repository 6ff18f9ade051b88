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
} // namespace

std::string WeaponName(const TWeapon& weapon) {
    return std::string(weapon.Name, strnlen(weapon.Name, sizeof weapon.Name));
}
