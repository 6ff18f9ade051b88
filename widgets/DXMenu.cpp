/*
 * Shows a menu of picture buttons and turns a mouse press into a choice. LoadDefinition copies the
 * definition into the live fields, Draw paints from these, and Update, called once per frame,
 * polls the mouse and sets the ButtonState that Draw reads. A press is not reported at once:
 * PressTimer first runs through the delay, then Update returns true and Selected holds the
 * button's number.
 */
#include "widgets/DXMenu.h"

#include <algorithm>
#include <cmath>

#include "data/MenuList.h"
#include "platform/Display.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "platform/core/Errors.h"
#include "widgets/GameBase.h"

namespace {

TFont FontOf(const std::string& name, int32_t size, int32_t color) {
    TFont f;
    f.Name = name;
    f.Size = size;
    f.Color = color;
    return f;
}

// Adding frame time must never wrap the counter back below the delay and lose the press.
uint16_t AddSaturated(uint16_t a, uint16_t b) {
    unsigned sum = unsigned(a) + unsigned(b);
    return static_cast<uint16_t>(std::min(sum, 0xFFFFu));
}

// Edges beyond this reach lie far off any screen. Keeping a rectangle's edges inside it keeps
// every sum the menu and the screens make of coordinates inside 32 bits, and leaves the part of
// the rectangle that can show unchanged.
constexpr int64_t CoordinateReach = int64_t{1} << 24;

void ClampEdges(int32_t& start, int32_t& size) {
    const int64_t first = std::clamp<int64_t>(start, -CoordinateReach, CoordinateReach);
    // Added in 64 bits, since start + size may overflow 32. Start -20000000 with size 20000100
    // becomes -16777216 with size 16777316, so the right edge stays at 100.
    const int64_t last =
        std::clamp<int64_t>(int64_t{start} + size, -CoordinateReach, CoordinateReach);
    start = static_cast<int32_t>(first);
    size = static_cast<int32_t>(last - first);
}

} // namespace

TDXMenu::TDXMenu(TGameBase* game, TDXDraw* dxDraw, TDXSound* dxSound, const TGameLists& lists)
    : Game(game), DxDraw(dxDraw), DXSound(dxSound), Images(lists.CommonImages),
      Sounds(lists.CommonWaves) {}

TDXMenu::~TDXMenu() = default;

TDXBut& TDXMenu::Button(int k) {
    // Numbers count from 1. The limit is the array's and not ButtonCount, so a number above
    // ButtonCount gives a slot the menu does not use.
    if (k < 1 || k > MaxMenuButtons) RaiseError(FormatMessage(SListIndexError, k));
    return Buttons[k];
}

const TDXBut& TDXMenu::Button(int k) const {
    return const_cast<TDXMenu*>(this)->Button(k);
}

TRect TDXMenu::ButtonRect(int k) const {
    const TDXBut& b = Button(k);
    // Button positions are relative to the menu's corner; the result is in the coordinates of the
    // mouse and the surface.
    return Bounds(Left + b.Left, Top + b.Top, b.Width, b.Height);
}

void TDXMenu::LoadDefinition(const TMenuD& menu) {
    LoadDefinition(DecodeMenuRecord(menu.Data));
}

void TDXMenu::LoadDefinition(const TMenuDef& def) {
    Definition = def;
    ButtonCount = ButtonsInUse(def);
    for (int k = 1; k <= ButtonCount; ++k) {
        // The definition counts its buttons from 0, the menu from 1.
        const TButtonDef& src = def.Buttons[k - 1];
        TDXBut& b = Buttons[k];
        b.Font.Name = src.FntName;
        b.Font.Size = src.FntSize;
        b.Font.Color = src.FntColor;
        b.Left = src.Left;
        b.Top = src.Top;
        b.Width = src.Width;
        b.Height = src.Height;
        ClampEdges(b.Left, b.Width);
        ClampEdges(b.Top, b.Height);
        b.Caption = src.Caption;
        b.Name = src.Name;
        b.DefIm = src.DefIm;
        b.MouseIm = src.MouseIm;
        b.ClckIm = src.ClckIm;
        b.MouseSn = src.MouseSn;
        b.ClcSn = src.ClcSn;
    }
    CaptionFont = FontOf(def.FntName, def.FntSize, def.FntColor);
    Left = def.Left;
    Top = def.Top;
    Width = def.Width;
    Height = def.Height;
    ClampEdges(Left, Width);
    ClampEdges(Top, Height);
    MenuBackName = def.MenuBackName;
    MenuCap = def.MenuCap;
    // Without this, the press that opened this menu would at once choose whatever button lies
    // under the pointer.
    PressFromBeforeLoad = IsLeftButtonDown();
}

void TDXMenu::Draw() {
    if (!Images || !DxDraw) return;
    TSurface& surface = DxDraw->Surface;
    TCanvas& canvas = DxDraw->Canvas;
    if (!MenuBackName.empty())
        Images->Find(MenuBackName).StretchDraw(surface, Bounds(Left, Top, Width, Height), 0);

    // Ends as the smallest Top, which is the upper edge of the highest button; with no buttons it
    // stays 1000.
    int32_t lowest = 1000;
    for (int k = 1; k <= ButtonCount; ++k) {
        const TDXBut& b = Buttons[k];
        const TRect r = ButtonRect(k);
        const std::string& look = b.ButtonState == 2   ? b.ClckIm
                                  : b.ButtonState == 1 ? b.MouseIm
                                                       : b.DefIm;
        if (!look.empty()) Images->Find(look).StretchDraw(surface, r, 0);

        canvas.Font = b.Font;
        const int dy = (b.Height - canvas.TextHeight(b.Caption)) / 2;
        canvas.TransparentBackground = true;
        canvas.DrawTextCentered(b.Caption, Rect(r.Left, r.Top + dy, r.Right, r.Bottom));
        DxDraw->ReleaseCanvas();
        lowest = std::min(lowest, b.Top);
    }

    // The caption keeps the style the last button's font left on the canvas.
    canvas.Font.Color = Definition.FntColor;
    canvas.Font.Size = Definition.FntSize;
    canvas.Font.Name = Definition.FntName;
    const int h = canvas.TextHeight(MenuCap);
    // Places the caption in the space above the highest button, a little below its middle: with
    // lowest 120 and text height 18 it starts 60 below the menu's top.
    const int y = Top + static_cast<int>(std::nearbyint((lowest - h) / 1.7));
    const int x = Left + (Width - canvas.TextWidth(MenuCap)) / 2;
    canvas.TransparentBackground = true;
    canvas.TextOut(x, y, MenuCap);
    DxDraw->ReleaseCanvas();
}

bool TDXMenu::Update() {
    // Without a game the step is 0, so a press changes the button's look but never starts the
    // timer.
    const uint16_t step = Game ? Game->FrameTime : 0;
    // A running timer means the choice is made: the mouse is no longer read, and letting go or
    // moving away does not cancel it.
    if (PressTimer != 0) {
        if (PressTimer >= MenuPressDelay) {
            Active = false;
            PressTimer = 0;
            return true;
        }
        PressTimer = AddSaturated(PressTimer, step);
        return false;
    }
    const TPoint pos = GetCursorPos();
    // The old press is over once the button is seen up; from then on presses count.
    if (!IsLeftButtonDown()) PressFromBeforeLoad = false;
    const bool down = IsLeftButtonDown() && !PressFromBeforeLoad;
    for (int k = 1; k <= ButtonCount; ++k) {
        TDXBut& b = Buttons[k];
        if (PtInRect(ButtonRect(k), pos)) {
            if (down) {
                b.ButtonState = 2;
                // The loop does not stop at a hit, so where buttons overlap the one with the
                // highest number is selected.
                Selected = k;
                PressTimer = AddSaturated(PressTimer, step);
            } else {
                b.ButtonState = 1;
            }
        } else {
            b.ButtonState = 0;
        }
    }
    return false;
}
