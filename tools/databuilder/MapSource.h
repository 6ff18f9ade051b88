// Maps from text files: a 70 x 70 grid of characters, each standing for a tile number through
// a legend, plus the name of the briefing text.
//
//   # comment
//   TextName = Mise1          name of the briefing table (at most 21 cp1250 bytes)
//   tile . 0-3                a character and its tile number, or a range of numbers from
//   tile # 100                which each cell takes one, always the same for that cell
//   tiles                     then 70 rows of 70 characters: row y from the top, column x
//   ...                       from the left
//   tiles-hex / layer2 / layer3   70 rows of 70 two-digit hex numbers instead
//   info = 00ff...  extra = ...   the two raw blocks, as hex (kept zero when not given)
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int MapSide = 70;
inline constexpr int MapCells = MapSide * MapSide;
inline constexpr int MapRecordBytes = 14804;
inline constexpr int MapTextNameBytes = 21;

using TMapRecordBytes = std::array<uint8_t, MapRecordBytes>;

struct TMapSource {
    std::string Name;     // cp1250, the map's item name
    std::string TextName; // cp1250
    std::array<uint8_t, 41> Info{};
    std::array<uint8_t, 40> Extra{};
    // Cell (x, y), 1-based, at (x - 1) * 70 + (y - 1), as the record keeps it.
    std::array<uint8_t, MapCells> Tiles{};
    std::array<uint8_t, MapCells> Layer2{};
    std::array<uint8_t, MapCells> Layer3{};

    uint8_t Tile(int x, int y) const { return Tiles[(x - 1) * MapSide + (y - 1)]; }
};

TMapSource ParseMapSource(const std::string& text, const std::string& name,
                          const std::string& file);
TMapSource ReadMapSource(const std::string& file);
std::vector<TMapSource> ReadMapFolder(const std::string& folder);

TMapRecordBytes EncodeMapRecord(const TMapSource& map);
TMapSource DecodeMapRecord(const TMapRecordBytes& bytes, const std::string& name);
// The map in the source form above, with a legend of one number per character.
std::string FormatMapSource(const TMapSource& map);
