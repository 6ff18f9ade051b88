/*
 * Checks how a 14804-byte map record is unpacked into a map and how a mission exchanges its map by
 * name. The map tests write bytes into a zeroed record and hand it straight to LoadFromRecord. The
 * mission tests first fill a TMapList and then let LoadMap look a name up in it. Both groups rely
 * on the text name starting at byte 41 of the record.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/MapList.h"
#include "engine/Mission.h"
#include "platform/core/Errors.h"

namespace {

TMapCollectionItem* AddMap(TMapList& list, const char* name, const char* textName, uint8_t fill) {
    TMapCollectionItem* item = list.Items->Add();
    item->SetName(name);
    item->Map->Size = 14804;
    item->Map->Data.fill(fill);
    // Clears the 21 name bytes first, since the fill value would otherwise follow textName as
    // further characters. textName may hold at most 21 characters, or the copy runs on into the
    // bytes behind.
    std::memset(item->Map->Data.data() + 41, 0, 21);
    std::memcpy(item->Map->Data.data() + 41, textName, std::strlen(textName));
    return item;
}

TEST(Map, CellsAreStoredColumnAfterColumn) {
    std::array<uint8_t, 14804> record{};
    const struct {
        int X, Y;
        size_t Byte;
    } cells[] = {{1, 1, 104}, {1, 70, 173}, {2, 1, 174}, {70, 70, 5003}};
    // A cell lies at byte 104 + (X - 1) * 70 + (Y - 1), so (2, 1) is 174 and (70, 70) is 5003. The
    // two further layers follow with 4900 bytes each.
    for (const auto& c : cells)
        record[c.Byte] = static_cast<uint8_t>(c.X + c.Y);
    record[5004] = 1;  // Layer2 (1, 1)
    record[9904] = 2;  // Layer3 (1, 1)
    record[14803] = 3; // Layer3 (70, 70)
    record[0] = 4;
    record[40] = 5;
    record[64] = 6;
    record[103] = 7;
    TMap map(nullptr);
    map.LoadFromRecord(record.data());
    for (const auto& c : cells)
        EXPECT_EQ(map.Tile(c.X, c.Y), c.X + c.Y) << c.X << "," << c.Y;
    EXPECT_EQ(map.Tile(2, 2), 0);
    // Without a range check (1, 71) would land on byte 174, the cell (2, 1), and return its 3.
    for (auto [x, y] : {std::pair{0, 1}, {71, 1}, {1, 0}, {1, 71}})
        EXPECT_GE(map.Tile(x, y), 100);
    EXPECT_EQ(map.Layer2[0], 1);
    EXPECT_EQ(map.Layer3[0], 2);
    EXPECT_EQ(map.Layer3[4899], 3);
    EXPECT_EQ(map.InfoBlock[0], 4);
    EXPECT_EQ(map.InfoBlock[40], 5);
    EXPECT_EQ(map.ExtraBlock[0], 6);
    EXPECT_EQ(map.ExtraBlock[39], 7);
}

TEST(Map, TextNameEndsAtZeroOrAfter21Characters) {
    std::array<uint8_t, 14804> record{};
    std::memcpy(record.data() + 41, "T1", 2);
    TMap map(nullptr);
    map.LoadFromRecord(record.data());
    EXPECT_EQ(map.TextName, "T1");
    std::memset(record.data() + 41, 'q', 23); // runs into the padding
    map.LoadFromRecord(record.data());
    EXPECT_EQ(map.TextName, std::string(21, 'q'));
}

TEST(Mission, LoadMapFindsAnyCaseAndReplacesEverything) {
    TMapList list;
    AddMap(list, "Single", "Brief1", 120);
    AddMap(list, "C1", "Brief2", 3);
    list.Items->Add()->SetName("Blank"); // Size 0: an all-zero record
    TMission mission(nullptr, &list);
    EXPECT_EQ(mission.Map.Mission, &mission);

    mission.LoadMap("SINGLE");
    EXPECT_EQ(mission.Name, "SINGLE");
    EXPECT_EQ(mission.Map.TextName, "Brief1");
    EXPECT_EQ(mission.Map.Tile(35, 35), 120);

    mission.LoadMap("c1");
    EXPECT_EQ(mission.Map.TextName, "Brief2");
    EXPECT_EQ(mission.Map.Tile(1, 1), 3);
    EXPECT_EQ(mission.Map.Layer3[4899], 3);

    mission.LoadMap("blank");
    EXPECT_EQ(mission.Map.TextName, "");
    EXPECT_EQ(mission.Map.Tile(70, 70), 0);
}

TEST(Mission, MissingMapFailsAndKeepsTheMap) {
    TMapList list;
    AddMap(list, "C1", "Brief", 9);
    TMission mission(nullptr, &list);
    mission.LoadMap("C1");
    try {
        mission.LoadMap("C2"); // same bucket as C1
        FAIL();
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    // The name already holds the new value when the lookup fails, while the old map stays loaded.
    EXPECT_EQ(mission.Name, "C2");
    EXPECT_EQ(mission.Map.TextName, "Brief");
    EXPECT_EQ(mission.Map.Tile(5, 5), 9);
}

} // namespace
