/*
 * Unpacks a fixed-size map record into the blocks and tile layers of a mission's map. LoadMap
 * looks the record up by name and LoadFromRecord copies it, so the map does not depend on the list
 * afterwards. Tile reads the first layer only.
 */
#include "engine/Mission.h"

#include <cstring>

#include "data/MapList.h"

static_assert(TMap::RecordSize == TCMap::RecordSize);
// The three layers fill the record to its end: 104 + 3 * 4900 = 14804.
static_assert(TMap::Layer3At + TMap::LayerSize == TMap::RecordSize);

void TMap::LoadFromRecord(const uint8_t* record) {
    // Own copy first: the record may belong to a list that is reloaded later.
    std::array<uint8_t, RecordSize> copy;
    std::memcpy(copy.data(), record, RecordSize);
    std::memcpy(InfoBlock.data(), copy.data() + InfoBlockAt, InfoBlock.size());
    const char* name = reinterpret_cast<const char*>(copy.data() + TextNameAt);
    // A name that fills all 21 bytes has no terminating zero, so the length must be bounded.
    TextName.assign(name, strnlen(name, TextNameSize));
    std::memcpy(ExtraBlock.data(), copy.data() + ExtraBlockAt, ExtraBlock.size());
    std::memcpy(Tiles.data(), copy.data() + TilesAt, LayerSize);
    std::memcpy(Layer2.data(), copy.data() + Layer2At, LayerSize);
    std::memcpy(Layer3.data(), copy.data() + Layer3At, LayerSize);
}

uint8_t TMap::Tile(int x, int y) const {
    if (!OnMap(x, y)) return OutsideTile;
    return Tiles[CellOffset(x, y)];
}

TMission::TMission(TIngame* ingame, TMapList* mapList) : Ingame(ingame), MapList(mapList) {}

TMission::~TMission() {
    Ingame = nullptr;
}

void TMission::LoadMap(const std::string& name) {
    Name = name;
    const TMapCollectionItem* item = MapList->Items->Find(name);
    Map.LoadFromRecord(item->Map->Data.data());
}
