// A mission and its map: the map record of the named map-list item, unpacked into layers.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/MapGeometry.h"

class TIngame;
class TMapList;
class TMission;

// The map record unpacked: three layers of MapGeometry's shape and the blocks around them.
class TMap {
public:
    static constexpr size_t LayerSize = MapCells;
    static constexpr size_t RecordSize = 14804;
    // Record layout.
    static constexpr size_t InfoBlockAt = 0;
    static constexpr size_t TextNameAt = 41;
    static constexpr size_t TextNameSize = 21;
    static constexpr size_t ExtraBlockAt = 64;
    static constexpr size_t TilesAt = 104;
    static constexpr size_t Layer2At = TilesAt + LayerSize;
    static constexpr size_t Layer3At = Layer2At + LayerSize;
    // Returned by Tile outside the map, so that the edge acts as a wall.
    static constexpr uint8_t OutsideTile = FirstWallTile;

    explicit TMap(TMission* mission) : Mission(mission) {}

    // Replaces every field from a 14804-byte record.
    void LoadFromRecord(const uint8_t* record);
    // The tile number of cell (x, y), or OutsideTile for a cell off the map.
    uint8_t Tile(int x, int y) const;

    std::array<uint8_t, LayerSize> Tiles{};
    std::array<uint8_t, LayerSize> Layer2{};
    std::array<uint8_t, LayerSize> Layer3{};
    std::array<uint8_t, 40> ExtraBlock{};
    std::array<uint8_t, 41> InfoBlock{};
    std::string TextName;
    TMission* Mission;
};

class TMission {
public:
    // Maps come from the given list (the game's MapList).
    TMission(TIngame* ingame, TMapList* mapList);
    ~TMission();
    TMission(const TMission&) = delete;
    TMission& operator=(const TMission&) = delete;

    // Name is set first; a name missing from the list fails with
    // "List index out of bounds (-1)" and the map keeps what it held.
    void LoadMap(const std::string& name);

    // Owned by value; lives exactly as long as the mission.
    TMap Map{this};
    TIngame* Ingame;
    std::string Name;
    TMapList* MapList;
};
