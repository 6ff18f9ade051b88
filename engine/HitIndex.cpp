/*
 * Finds the decor that a projectile box overlaps by looking at a few grid cells instead of the
 * whole table. Build files standing decors under the cell of their box corner, as lists linked
 * through FEntries, and puts walkers and decors off the grid in FLoose. Find searches the cells
 * near the box, then FLoose, and keeps the overlap with the highest slot. The entries hold plain
 * pointers, so the index must be invalidated before a decor in it is freed.
 */
#include "engine/HitIndex.h"

#include <algorithm>

#include "engine/Actor.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds down for negative a and positive b, where plain division would round towards zero: -1
    // over 64 gives -1, not 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

constexpr int64_t HitArea = 600;

} // namespace

namespace {

THitIndex::TEntry EntryOf(TDecor* decor, int32_t slot) {
    const int64_t ox = int64_t{decor->TileX} * TileSize;
    const int64_t oy = int64_t{decor->TileY} * TileSize;
    return {decor, slot, -1, ox, oy, ox + decor->X, oy + decor->Y};
}

} // namespace

void THitIndex::Build(TActor* const* actors, int32_t count) {
    std::fill(std::begin(FHeads), std::end(FHeads), -1);
    FEntryCount = 0;
    FLooseCount = 0;
    for (int32_t slot = 0; slot < count; ++slot) {
        TActor* actor = actors[slot];
        if (!actor->IsDecor()) continue;
        auto* decor = static_cast<TDecor*>(actor);
        const int32_t e = FEntryCount++;
        FEntries[e] = EntryOf(decor, slot);
        // GridFirst is -2, so a decor on tile 37 with no offset files under 37 + 2 = 39.
        const int64_t cx = FloorDiv(FEntries[e].BoxX, TileSize) - GridFirst;
        const int64_t cy = FloorDiv(FEntries[e].BoxY, TileSize) - GridFirst;
        if (decor->IsWalker() || cx < 0 || cx >= GridSide || cy < 0 || cy >= GridSide) {
            FLoose[FLooseCount++] = e;
        } else {
            int32_t& head = FHeads[cy * GridSide + cx];
            FEntries[e].Next = head;
            head = e;
        }
    }
    FValid = true;
}

TDecor* THitIndex::Find(TActor* const* actors, int32_t count, const TDecor& player, int32_t x,
                        int32_t y) {
    if (!FValid) Build(actors, count);
    const int64_t areaLeft = int64_t{player.TileX} * TileSize - HitArea;
    const int64_t areaTop = int64_t{player.TileY} * TileSize - HitArea;
    const int64_t areaRight = areaLeft + 2 * HitArea;
    const int64_t areaBottom = areaTop + 2 * HitArea;
    TDecor* best = nullptr;
    int32_t bestSlot = -1;
    auto test = [&](const TEntry& e) {
        if (e.OriginX < areaLeft || e.OriginX >= areaRight || e.OriginY < areaTop ||
            e.OriginY >= areaBottom)
            return;
        // Boxes that merely touch do not overlap. Slots are compared because the cells are not
        // visited in table order.
        if (e.BoxX < int64_t{x} + TileSize && x < e.BoxX + TileSize &&
            e.BoxY < int64_t{y} + TileSize && y < e.BoxY + TileSize && e.Slot > bestSlot) {
            best = e.Actor;
            bestSlot = e.Slot;
        }
    };
    // A box overlaps only boxes whose left edge lies less than 64 pixels either side of its own.
    const int64_t x0 =
        std::max<int64_t>(FloorDiv(int64_t{x} - (TileSize - 1), TileSize) - GridFirst, 0);
    // For x = 650 the columns run from tile 9 to tile 11. A box far off the grid gives an empty
    // range, and only FLoose is searched.
    const int64_t x1 = std::min<int64_t>(
        FloorDiv(int64_t{x} + (TileSize - 1), TileSize) - GridFirst, GridSide - 1);
    const int64_t y0 =
        std::max<int64_t>(FloorDiv(int64_t{y} - (TileSize - 1), TileSize) - GridFirst, 0);
    const int64_t y1 = std::min<int64_t>(
        FloorDiv(int64_t{y} + (TileSize - 1), TileSize) - GridFirst, GridSide - 1);
    for (int64_t cy = y0; cy <= y1; ++cy)
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int32_t e = FHeads[cy * GridSide + cx]; e >= 0; e = FEntries[e].Next)
                test(FEntries[e]);
    // Walkers are where they are now, not where the build found them.
    for (int32_t i = 0; i < FLooseCount; ++i) {
        TEntry& e = FEntries[FLoose[i]];
        // This also resets Next, which does no harm because loose entries are in no cell's list.
        e = EntryOf(e.Actor, e.Slot);
        test(e);
    }
    return best;
}
