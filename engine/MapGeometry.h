// The map's geometry, shared by the mission that reads maps and the engine that plays them.
// A layer is 70 x 70 bytes stored column after column: cell (x, y), 1..70 each, is the byte at
// (x-1)*70 + (y-1). A tile number of FirstWallTile or more is a wall.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int MapSize = 70;
inline constexpr int MapCells = MapSize * MapSize;
inline constexpr uint8_t FirstWallTile = 100;

constexpr bool OnMap(int x, int y) {
    return x >= 1 && x <= MapSize && y >= 1 && y <= MapSize;
}

// The byte of cell (x, y) in a layer; the cell must be on the map.
constexpr size_t CellOffset(int x, int y) {
    return static_cast<size_t>(x - 1) * MapSize + static_cast<size_t>(y - 1);
}
