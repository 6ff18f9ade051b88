// Catalogue rows by the kind numbers that kits, shop lists and research entries store.
#pragma once
#include <cstdint>

#include "ingame/Items.h"

// A kind outside the table reads as the empty row, so a bad number shows "nil" and costs 0.
inline const TArmor& ArmorOf(int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(ArmorTable.size()) ? ArmorTable[kind]
                                                                       : ArmorTable[0];
}

inline const TWeapon& WeaponOf(int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(WeaponTable.size()) ? WeaponTable[kind]
                                                                        : WeaponTable[0];
}
