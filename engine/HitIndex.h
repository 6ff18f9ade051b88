// A cell grid of the decor actors for the projectiles' hit search, so that a table full of
// projectiles does not make every projectile scan the whole table.
//
// Built on first use after Invalidate. Actors that walk during a pass (the player) are always
// tested at their live position; every other decor actor is filed under the position it had when
// the grid was built, which holds because nothing else moves while a pass runs.
#pragma once
#include <cstdint>

#include "engine/Engine.h"

class THitIndex {
public:
    void Invalidate() { FValid = false; }
    // The decor actor, last in the table, whose 64 x 64 box overlaps the 64 x 64 box at map pixel
    // (x, y) and whose cell origin lies within 600 pixels before (inclusive) or after (exclusive)
    // the player's cell origin on both axes.
    TDecor* Find(TActor* const* actors, int32_t count, const TDecor& player, int32_t x, int32_t y);

    // Filed actors keep their cell origin and box corner of the build; walkers are read live.
    struct TEntry {
        TDecor* Actor;
        int32_t Slot;
        int32_t Next;
        int64_t OriginX;
        int64_t OriginY;
        int64_t BoxX;
        int64_t BoxY;
    };

private:
    void Build(TActor* const* actors, int32_t count);

    static constexpr int GridFirst = -2;
    static constexpr int GridSide = MapSize + 6;

    bool FValid = false;
    int32_t FEntryCount = 0;
    int32_t FLooseCount = 0;
    int32_t FHeads[GridSide * GridSide];
    TEntry FEntries[MaxActors];
    int32_t FLoose[MaxActors]; // tested on every search: walkers and actors off the grid
};
