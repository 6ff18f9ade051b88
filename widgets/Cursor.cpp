/*
 * Draws the pointer picture at the mouse position and plays a strip of frames by the game's frame
 * time. SetPicture works out the frame count and size that Draw relies on, so pictures must be
 * changed through it.
 */
#include "widgets/Cursor.h"

#include "platform/Display.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "widgets/GameBase.h"

TDXCursor::TDXCursor(TGameBase* game) : Game(game) {
    SetPicture(Game->CommonImages->Find("curdef"));
}

TDXCursor::~TDXCursor() {
    Game = nullptr;
}

void TDXCursor::SetPicture(const TPictureItem& item) {
    Frame = 1;
    FrameCount = 0;
    Picture.AssignPicture(item);
    Animated = false;
    const int w = Picture.Width(), h = Picture.Height();
    // A 130 by 32 picture gives 4 square frames and the rest is ignored. A height of 0 must not
    // reach the division.
    if (h > 0 && w > h) {
        FramePicture.SetSize(h, h);
        Animated = true;
        FrameCount = static_cast<uint16_t>(w / h);
    }
    // Black is never drawn.
    Picture.Transparent = true;
    Picture.TransparentColor = 0;
    FramePicture.Transparent = true;
    FramePicture.TransparentColor = 0;
}

void TDXCursor::Draw() {
    if (Picture.Empty()) return;
    const TPoint pos = GetCursorPos();
    const TDIB* image = &Picture;
    if (Animated) {
        // At 10 ms per draw, 21 draws bring Elapsed to 210 and the 22nd changes the frame.
        if (Elapsed <= CursorFramePeriod) {
            Elapsed += Game->FrameTime;
        } else {
            Frame = Frame < FrameCount ? Frame + 1 : 1;
            Elapsed = 0;
        }
        const int h = Picture.Height();
        FramePicture.CopyFrom(Picture, Rect(h * (Frame - 1), 0, h * Frame, h), Rect(0, 0, h, h));
        image = &FramePicture;
    }
    image->DrawOn(Game->DxDraw->Surface, pos.X, pos.Y);
    Game->DxDraw->ReleaseCanvas();
}
