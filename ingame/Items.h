// The compiled-in item catalogue: weapons, armour and the campaign's map names.
// Names are cp1250 bytes. Row 0 of each table is the empty entry; a row's ID is its index.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TWeapon {
    // Ends at the first 0 byte, or fills all 41 characters.
    char Name[41];
    bool Marked;
    int32_t ResearchCost;
    int32_t Grade;
    int32_t ID;
    int32_t Damage;
    int32_t Price;
    // Shots per second; a mover waits 1000 div FireRate ms between shots.
    int32_t FireRate;
    // 0 in the table; a mover's copy gathers milliseconds here.
    int32_t FireTimer;
    // Projectile speed in engine movement steps per tick.
    int32_t Speed;
};

struct TArmor {
    const char* Name;
    int32_t ID;
    int32_t ResearchCost;
    int32_t Protection;
    int32_t Price;
};

// Campaign map names at indexes 1..10; index 0 is unused and empty.
using TCamp = std::array<const char*, 11>;

namespace ItemsDetail {
// The plain laser that fills the table's spare rows.
constexpr TWeapon SpareLaser(int32_t id) {
    return {"Standartn\xED ML10 Laser", false, 0, 0, id, 10, 350, 5, 0, 2};
}
} // namespace ItemsDetail

inline constexpr std::array<TWeapon, 21> WeaponTable = {{
    {"nil", false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Standartn\xED ML10 Laser", false, 10, 0, 1, 10, 350, 5, 0, 2},
    {"ML12 Laser", false, 120, 0, 2, 16, 550, 5, 0, 2},
    {"Blaster BR11", false, 400, 0, 3, 11, 850, 10, 0, 3},
    {"P\xEC"
     "chotn\xED Gran\xE1tomet",
     false, 550, 1, 4, 30, 1350, 2, 0, 1},
    {"MW10 Laser", true, 600, 0, 5, 10, 700, 5, 0, 2},
    {"Ciz\xE1"
     "ck\xE1 Pistole",
     false, 400, 0, 6, 13, 600, 6, 0, 3},
    {"HRott04 Pulzn\xED Pu\x9Aka", false, 1000, 1, 7, 25, 1750, 4, 0, 3},
    {"P\xEC"
     "chotn\xED Raketomet",
     false, 1450, 2, 8, 45, 2600, 1, 0, 1},
    {"Ciz\xE1"
     "ck\xE1 Pu\x9Aka",
     false, 1000, 1, 9, 26, 1450, 6, 0, 3},
    {"HRott04 Vlnov\xE1 Pu\x9Aka", true, 2000, 1, 10, 25, 3500, 4, 0, 3},
    ItemsDetail::SpareLaser(11),
    ItemsDetail::SpareLaser(12),
    ItemsDetail::SpareLaser(13),
    ItemsDetail::SpareLaser(14),
    ItemsDetail::SpareLaser(15),
    ItemsDetail::SpareLaser(16),
    ItemsDetail::SpareLaser(17),
    ItemsDetail::SpareLaser(18),
    ItemsDetail::SpareLaser(19),
    ItemsDetail::SpareLaser(20),
}};

inline constexpr std::array<TArmor, 6> ArmorTable = {{
    {"nil", 0, 0, 0, 0},
    {"Standartn\xED Uniforma", 1, 10, 5, 600},
    {"Kevlarov\xE1 Vesta", 2, 120, 12, 1300},
    {"Ciz\xE1"
     "ck\xFD Panc\xED\xF8",
     3, 800, 20, 2000},
    {"Standartn\xED Uniforma", 4, 1500, 31, 3600},
    {"Bojov\xFD Oblek", 5, 10000, 85, 15000},
}};

inline constexpr TCamp CampaignMaps = {"",   "C1", "C2", "C3", "C4", "C5",
                                       "C6", "C7", "C8", "C9", "C10"};

// The weapon's name: its characters up to the first 0 byte, at most 41.
std::string WeaponName(const TWeapon& weapon);

// Catalogue rows by the kind numbers that kits, shop lists and research entries store. A kind
// outside the table reads as the empty row, so a bad number shows "nil" and costs 0.
inline const TArmor& ArmorOf(int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(ArmorTable.size()) ? ArmorTable[kind]
                                                                       : ArmorTable[0];
}

inline const TWeapon& WeaponOf(int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(WeaponTable.size()) ? WeaponTable[kind]
                                                                        : WeaponTable[0];
}

// The names shown for the rows: the catalogue's own, unless a language's names are in use.
// A kind outside the table shows row 0's name.
std::string ShownWeaponName(int32_t kind);
std::string ShownArmorName(int32_t kind);
// A language's names, one per row from row 0; a list of another length is ignored, so the
// catalogue's names stay.
void UseItemNames(std::vector<std::string> weapons, std::vector<std::string> armours);
void UseCatalogueItemNames();
