/*
 * Draws three kinds of panel on the back surface and handles their input: a text table that
 * scrolls, a copy of the background and an edit field. Sizes that depend on the font are measured
 * in Draw and kept in the panel, so Update and KeyPress work with the values of the last Draw:
 * VisibleLines decides whether a table can scroll further down, and MaxLength how much the edit
 * field takes. A Draw that has used the surface ends with ReleaseCanvas.
 */
#include "widgets/Panels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/TextList.h"
#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "widgets/GameBase.h"
#include "widgets/Look.h"

namespace {

// Side of the scroll buttons and of their hot boxes.
constexpr int32_t ScrollBox = 32;

TSurface& BackSurface(TGameBase* game) {
    return game->DxDraw->Surface;
}

void StretchPicture(TGameBase* game, const std::string& name, const TRect& rect) {
    game->CommonImages->Find(name).StretchDraw(BackSurface(game), rect, 0);
}

// The whole picture at its own size, with its own transparency.
void PlainPicture(TGameBase* game, const char* name, int x, int y) {
    TPictureItem& p = game->CommonImages->Find(name);
    p.StretchDrawWhole(BackSurface(game), Bounds(x, y, p.Width(), p.Height()));
}

} // namespace

// ---------------------------------------------------------------------------------- TDXTable

TDXTable::TDXTable(TGameBase* game, TPanelBox box) : TDXTool(game, box) {}

TDXTable::~TDXTable() = default;

// A kind of 3 or more leaves the table as it was. An empty picture name in the look makes Draw
// leave that picture out.
void TDXTable::LoadText(uint8_t kind) {
    if (kind >= TextLooks.size()) return;
    const TTextLook& look = TextLooks[kind];
    OuterPicture = look.OuterPicture;
    InnerPicture = look.InnerPicture;
    Margin = look.Margin;
    Font.Name = look.Face;
    Font.Size = look.Size;
    Font.Style = look.Style;
    Font.Color = Yellow;
    Fill(*Game->CommonTexts->Items->Find(look.Table)->Strings);
}

void TDXTable::Fill(const TStr& table) {
    Lines.clear();
    for (int i = 0; i < table.Count; ++i)
        Lines.push_back(table.Line(i));
    TopLine = 0;
    Scrollable = false;
}

// n is not clamped here. The test needs a measured VisibleLines, which is why Draw calls this
// again with the unchanged TopLine after measuring the font.
void TDXTable::SetTopLine(int32_t n) {
    TopLine = n;
    if (static_cast<int64_t>(Lines.size()) > VisibleLines) Scrollable = true;
}

void TDXTable::Draw() {
    const int32_t L = Left, T = Top, W = Width, H = Height, m = Margin;
    if (!OuterPicture.empty()) StretchPicture(Game, OuterPicture, Rect(L, T, L + W, T + H));
    if (!InnerPicture.empty())
        StretchPicture(Game, InnerPicture, Rect(L + m, T + m, L + W - m, T + H - m));
    const int32_t count = static_cast<int32_t>(Lines.size());
    // Scrollable and VisibleLines still hold their values from before this call, so after a Fill
    // the controls normally first show in the second Draw.
    if (Scrollable) {
        if (count - TopLine > VisibleLines)
            PlainPicture(Game, "scrolldown", L + W - m - ScrollColumn, T + H - m - 38);
        if (TopLine != 0) PlainPicture(Game, "scrollup", L + W - m - ScrollColumn, T + m + 6);
        // The bar fills the gap between the buttons: in a table at top 0, 480 high with margin 20,
        // the up button's hot box covers y 26 to 58, the bar 58 to 422, and the down button starts
        // at 422.
        StretchPicture(Game, "scrollbar",
                       Rect(L + W - m - 32, T + m + 38, L + W - m - 12, T + H - m - 38));
    }

    TCanvas& canvas = Game->DxDraw->Canvas;
    canvas.Font = Font;
    const int h = canvas.TextHeight("H");
    // The extra third only lowers the line count; the lines themselves are drawn h apart. With h
    // 18, LineHeight is 24, and a height of 480 with margin 20 gives 440 / 24 = 18.
    LineHeight = h + h / 3;
    VisibleLines = LineHeight > 0 ? (H - 2 * m) / LineHeight : 0;
    canvas.TransparentBackground = true;
    SetTopLine(TopLine);

    // In the default rounding mode halves go to the even number: an M 15 wide gives 22.5 and an
    // indent of 22.
    const int x = L + m + static_cast<int>(std::nearbyint(1.5 * canvas.TextWidth("M")));
    const int32_t last = std::min(count - 1, TopLine + VisibleLines);
    for (int32_t i = std::max(TopLine, 0); i <= last; ++i)
        canvas.TextOut(x, T + m + h * (i - TopLine + 1), Lines[i]);
    Game->DxDraw->ReleaseCanvas();
}

void TDXTable::Update() {
    const int32_t L = Left, T = Top, W = Width, H = Height, m = Margin;
    const TPoint pos = GetCursorPos();
    const int32_t count = static_cast<int32_t>(Lines.size());
    // With 30 lines and 18 visible, scrolling stops at TopLine 12, where 30 - 12 is no longer
    // above 18. The hot boxes repeat the button positions of Draw, so both must be changed
    // together.
    if (count - TopLine > VisibleLines &&
        PtInRect(Bounds(L + W - m - ScrollColumn, T + H - m - 38, ScrollBox, ScrollBox), pos) &&
        IsLeftButtonDown())
        SetTopLine(TopLine + 1);
    if (TopLine != 0 &&
        PtInRect(Bounds(L + W - m - ScrollColumn, T + m + 6, ScrollBox, ScrollBox), pos) &&
        IsLeftButtonDown())
        SetTopLine(TopLine - 1);
}

// ------------------------------------------------------------------------------------ TDXBkg

TDXBkg::TDXBkg(TGameBase* game, TPanelBox box) : TDXTool(game, box) {
    // The copy is made once, here, so the panel must be created while the surface still shows what
    // it is to keep.
    Snapshot.SetSize(Width, Height);
    TDXDraw* draw = Game->DxDraw;
    if (draw->CanDraw()) {
        Snapshot.CopyFromSurface(draw->Surface, Bounds(Left, Top, Width, Height), ScreenRect);
        draw->ReleaseCanvas();
    }
}

TDXBkg::~TDXBkg() = default;

void TDXBkg::Draw() {
    Snapshot.DrawOn(Game->DxDraw->Surface, Left, Top);
    Game->DxDraw->ReleaseCanvas();
}

// ----------------------------------------------------------------------------------- TDXEdit

TDXEdit::TDXEdit(TGameBase* game, TPanelBox box) : TDXTool(game, box) {}

TDXEdit::~TDXEdit() = default;

void TDXEdit::StartEdit() {
    Editing = true;
    CaretPos = 1;
}

void TDXEdit::Draw() {
    TDXDraw* draw = Game->DxDraw;
    if (!draw->CanDraw()) return;
    const int32_t L = Left, T = Top, W = Width, H = Height, m = Margin;
    StretchPicture(Game, OuterPicture, Rect(L, T, L + W, T + H));
    if (Editing) StretchPicture(Game, InnerPicture, Rect(L + m, T + m, L + W - m, T + H - m));

    TCanvas& canvas = draw->Canvas;
    // The style is left as the canvas had it.
    canvas.Font.Name = FontName;
    canvas.Font.Size = FontSize;
    canvas.Font.Color = TextColor;
    const int n = canvas.TextWidth("N");
    // A field 300 wide with margin 15 leaves 260, so an N 14 wide allows 18. The test for n avoids
    // a division by zero.
    MaxLength = n > 0 ? (W - 2 * m - 10) / n : 0;
    const int x = L + (W - canvas.TextWidth(Text)) / 2;
    const int y = T + (H - canvas.TextHeight(Text)) / 2;
    if (Editing) {
        canvas.Font.Color = RGB(255, 255, 255);
        canvas.TransparentBackground = true;
        // Text and CaretPos are public and can get out of step; the clamp keeps substr from
        // throwing on a start or length outside the text.
        const size_t before = static_cast<size_t>(
            std::clamp<int32_t>(CaretPos - 1, 0, static_cast<int32_t>(Text.size())));
        canvas.TextOut(x + canvas.TextWidth(std::string_view(Text).substr(0, before)), y + 3, "_");
        canvas.Font.Color = EditColor;
    }
    canvas.TransparentBackground = true;
    canvas.TextOut(x, y, Text);
    draw->ReleaseCanvas();
}

void TDXEdit::KeyDown(uint16_t key) {
    if (!Editing) return;
    const int32_t n = static_cast<int32_t>(Text.size());
    switch (key) {
    case VK_BACK:
        if (CaretPos > 1) {
            // Caret 3 in "ABC" removes index 1, the B, and moves to 2. A caret further out than
            // just behind the last character only moves back, since erase throws for an index past
            // the end.
            if (CaretPos - 2 < n) Text.erase(static_cast<size_t>(CaretPos - 2), 1);
            --CaretPos;
        }
        break;
    case VK_RETURN:
        Editing = false;
        break;
    case VK_LEFT:
        if (CaretPos > 1) --CaretPos;
        break;
    case VK_RIGHT:
        if (CaretPos < n + 1) ++CaretPos;
        break;
    case VK_DELETE:
        if (CaretPos >= 1 && CaretPos <= n) Text.erase(static_cast<size_t>(CaretPos - 1), 1);
        break;
    case VK_HOME:
        CaretPos = 1;
        break;
    case VK_END:
        CaretPos = n + 1;
        break;
    default:
        // Tab, Shift, Ctrl, Alt, Caps Lock and every other key: the characters a key types
        // arrive through KeyPress, so a key code itself never becomes text.
        break;
    }
}

void TDXEdit::KeyPress(char key) {
    if (!Editing) return;
    // Where char is signed, cp1250 letters from 0x80 up are negative and would be dropped as
    // control characters without this cast.
    const auto code = static_cast<unsigned char>(key);
    if (code < 0x20 || code == 0x7F) return;
    const int32_t n = static_cast<int32_t>(Text.size());
    // Before the first Draw MaxLength is 0, so nothing is accepted. With room left, caret 2 in
    // "AC" inserts at index 1: typing B gives "ABC" and caret 3.
    if (CaretPos < MaxLength && n < MaxLength) {
        const size_t at = static_cast<size_t>(std::clamp<int32_t>(CaretPos - 1, 0, n));
        Text.insert(at, 1, key);
        ++CaretPos;
    }
}
