// Flight pictures turned once per picture and angle, so that a sky full of projectiles costs a
// keyed copy each instead of a per-pixel rotation each. Every turned copy is made by the picture
// list's own rotated draw, so it gives the same pixels as drawing rotated directly. Entries are
// known by the picture's address and pattern size: the engine's lists stay loaded while it lives.
#pragma once
#include <memory>
#include <vector>

class TPictureItem;
class TSurface;

class TRotationCache {
public:
    // Pattern 0 of the picture, turned by angle (256ths of a turn) about its top-left corner, drawn
    // with that corner at (x, y).
    void Draw(TSurface& dest, const TPictureItem& picture, int x, int y, int angle);

private:
    struct TEntry {
        const TPictureItem* Source;
        int Width;
        int Height;
        int Angle;
        int OffsetX; // of the turned copy's top-left from the pivot
        int OffsetY;
        bool Direct;                          // no turned copy: drawn rotated every time
        std::unique_ptr<TPictureItem> Turned; // none when nothing of it shows
    };
    const TEntry& Find(const TPictureItem& picture, int angle);
    // Makes the turned copy on scratch squares that reach past the pattern on every side.
    static void Turn(TEntry& entry, const TPictureItem& picture, int reach);
    std::vector<TEntry> FEntries;
};
