/*
 * Paints the floor under the actors and, in a second walk, the tops of walls over them. Both walks
 * centre on the player's tile and shift by the player's pixel offset, so the map scrolls while the
 * player keeps its place on the screen. The engine calls DrawWallTops only for a background in
 * slot 0.
 */
#include "engine/Background.h"

#include "engine/Engine.h"
#include "platform/Display.h"
#include "platform/Picture.h"

TBackGround::TBackGround(TEngine* engine, const TRect& rect) : TActor(engine) {
    FKind |= KindBackGround;
    X = rect.Left;
    Y = rect.Top;
    Right = rect.Right;
    Bottom = rect.Bottom;
    Width = rect.Right - rect.Left;
    Height = rect.Bottom - rect.Top;
}

void TBackGround::Draw() {
    if (!Engine || !Engine->Base) return;
    const TDecor* p = Engine->Player();
    TSurface* surface = Engine->Surface();
    if (!p || !surface) return;
    const int c = ViewColumns / 2;
    const int r = ViewRows / 2;
    // The extra cells on each side fill the strips that the pixel offset uncovers. With 9 columns
    // c is 4, so i = 4 is the player's own column, drawn at 256 - p->X.
    for (int i = -1; i <= ViewColumns + 1; ++i)
        for (int j = -1; j <= ViewRows + 1; ++j) {
            const int x = i * TileSize - p->X;
            const int y = j * TileSize - p->Y;
            uint8_t tile;
            // Nothing else covers the view: off the map the last frame's pixels would stay.
            if (!Engine->TileAt(p->TileX + i - c, p->TileY + j - r, tile))
                surface->FillRect(Bounds(x, y, TileSize, TileSize), OffMapColor);
            else if (TPictureItem* picture = Engine->Base->ItemOrNull(tile))
                picture->Draw(*surface, x, y, 0);
        }
}

void TBackGround::DrawWallTops() {
    if (!Engine || !Engine->Base) return;
    const TDecor* p = Engine->Player();
    TSurface* surface = Engine->Surface();
    TPictureItem* top = Engine->Base->ItemOrNull(WallTopPicture);
    if (!p || !surface || !top) return;
    const int c = ViewColumns / 2;
    const int r = ViewRows / 2;
    // A top is drawn one row above its wall, so a wall below the view can still show one: a wall
    // at j = 3 puts its top at 128 - p->Y.
    for (int i = -2; i <= ViewColumns + 2; ++i)
        for (int j = -2; j <= ViewRows + 2; ++j) {
            uint8_t tile;
            // Off the map there is no wall to give a top.
            if (Engine->TileAt(p->TileX + i - c, p->TileY + j - r, tile) && tile >= FirstWallTile)
                top->Draw(*surface, i * TileSize - p->X, (j - 1) * TileSize - p->Y, 0);
        }
}
