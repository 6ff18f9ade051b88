/*
 * Checks chosen rows of the weapon and armour tables, and two campaign map names, against literal
 * values. Expected names are written as readable UTF-8 and go through Cp first, because the tables
 * hold code page 1250 bytes; a few checks compare raw bytes instead, so that a mistake in the
 * converter cannot hide one in the tables. Rows are picked by index and the ID of a checked row
 * must equal that index, so moving entries breaks the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "ingame/Items.h"
#include "platform/core/Cp1250.h"

namespace {

// The expected names as readable text, converted to the game's code page.
std::string Cp(const char* utf8) {
    // Not ASSERT_TRUE: the fatal form returns without a value, which does not compile in a
    // function that returns a string.
    std::string out;
    EXPECT_TRUE(Utf8ToCp1250(utf8, out)) << utf8;
    return out;
}

TEST(Catalogue, WeaponRows) {
    const struct {
        int Row;
        const char* Name;
        bool Marked;
        int ResearchCost, Grade, Damage, Price, FireRate, Speed;
    } rows[] = {
        {0, "nil", false, 0, 0, 0, 0, 0, 0},
        {1, "Standartní ML10 Laser", false, 10, 0, 10, 350, 5, 2},
        {4, "Pěchotní Granátomet", false, 550, 1, 30, 1350, 2, 1},
        {5, "MW10 Laser", true, 600, 0, 10, 700, 5, 2},
        {6, "Cizácká Pistole", false, 400, 0, 13, 600, 6, 3},
        {7, "HRott04 Pulzní Puška", false, 1000, 1, 25, 1750, 4, 3},
        {8, "Pěchotní Raketomet", false, 1450, 2, 45, 2600, 1, 1},
        {9, "Cizácká Puška", false, 1000, 1, 26, 1450, 6, 3},
        {10, "HRott04 Vlnová Puška", true, 2000, 1, 25, 3500, 4, 3},
        {11, "Standartní ML10 Laser", false, 0, 0, 10, 350, 5, 2},
        {20, "Standartní ML10 Laser", false, 0, 0, 10, 350, 5, 2},
    };
    // Fatal, because row 20 below would be read past the end of a shorter table.
    ASSERT_EQ(WeaponTable.size(), 21u);
    for (const auto& r : rows) {
        const TWeapon& w = WeaponTable[r.Row];
        EXPECT_EQ(WeaponName(w), Cp(r.Name)) << r.Row;
        EXPECT_EQ(w.ID, r.Row);
        EXPECT_EQ(w.Marked, r.Marked) << r.Row;
        EXPECT_EQ(w.ResearchCost, r.ResearchCost) << r.Row;
        EXPECT_EQ(w.Grade, r.Grade) << r.Row;
        EXPECT_EQ(w.Damage, r.Damage) << r.Row;
        EXPECT_EQ(w.Price, r.Price) << r.Row;
        EXPECT_EQ(w.FireRate, r.FireRate) << r.Row;
        EXPECT_EQ(w.FireTimer, 0) << r.Row;
        EXPECT_EQ(w.Speed, r.Speed) << r.Row;
    }
    EXPECT_EQ(1000 / WeaponTable[7].FireRate, 250);
    // The code page bytes themselves, independent of the converter.
    EXPECT_EQ(static_cast<uint8_t>(WeaponTable[1].Name[9]), 0xED);
    // Index 17 below finds the letter š only if the í before it, at index 13, takes one byte; in
    // UTF-8 it would take two.
    EXPECT_EQ(static_cast<uint8_t>(WeaponTable[4].Name[1]), 0xEC);
    EXPECT_EQ(static_cast<uint8_t>(WeaponTable[7].Name[17]), 0x9A);
}

TEST(Catalogue, WeaponNameStopsAtZeroOrAfter41Characters) {
    TWeapon w = WeaponTable[2];
    EXPECT_EQ(WeaponName(w), "ML12 Laser");
    // w is a copy, so the table stays intact. No zero byte is left in the array, so only the
    // length bound can end the name.
    for (char& c : w.Name)
        c = 'x';
    EXPECT_EQ(WeaponName(w), std::string(41, 'x'));
}

TEST(Catalogue, ArmourRowsAndCampaign) {
    const struct {
        const char* Name;
        int ResearchCost, Protection, Price;
    } rows[] = {
        {"nil", 0, 0, 0},
        {"Standartní Uniforma", 10, 5, 600},
        {"Kevlarová Vesta", 120, 12, 1300},
        {"Cizácký Pancíř", 800, 20, 2000},
        {"Standartní Uniforma", 1500, 31, 3600},
        {"Bojový Oblek", 10000, 85, 15000},
    };
    ASSERT_EQ(ArmorTable.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const TArmor& a = ArmorTable[i];
        EXPECT_EQ(a.Name, Cp(rows[i].Name)) << i;
        EXPECT_EQ(a.ID, i);
        EXPECT_EQ(a.ResearchCost, rows[i].ResearchCost) << i;
        EXPECT_EQ(a.Protection, rows[i].Protection) << i;
        EXPECT_EQ(a.Price, rows[i].Price) << i;
    }
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of "ck" is one.
    EXPECT_STREQ(ArmorTable[3].Name, "Ciz\xE1"
                                     "ck\xFD Panc\xED\xF8");
    EXPECT_STREQ(CampaignMaps[1], "C1");
    EXPECT_STREQ(CampaignMaps[10], "C10");
}

} // namespace
