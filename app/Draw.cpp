/*
 * Sets a bold font on the display's canvas, writes the text and releases the canvas again; a
 * banner first measures its text to size its box, then goes the way of a message box.
 */
#include "app/Draw.h"

#include "platform/Display.h"
#include "platform/Picture.h"
#include "platform/TextRender.h"
#include "widgets/Layout.h"

namespace {
void SetBoldFont(TCanvas& canvas, const std::string& fontName, TColor color, int size) {
    canvas.Font.Name = fontName;
    canvas.Font.Color = color;
    canvas.Font.Size = size;
    canvas.Font.Style = fsBold;
    canvas.TransparentBackground = true;
}
} // namespace

void DrawCaption(TDXDraw* display, int32_t x, int32_t y, std::string_view text,
                 const std::string& fontName, TColor color, int size) {
    TCanvas& canvas = display->Canvas;
    SetBoldFont(canvas, fontName, color, size);
    canvas.TextOut(x, y, text);
    display->ReleaseCanvas();
}

void DrawMessageBox(TDXDraw* display, const TRect& rect, std::string_view text,
                    const TPictureItem& picture, const std::string& fontName, TColor color,
                    uint16_t size) {
    TCanvas& canvas = display->Canvas;
    picture.StretchDrawWhole(display->Surface, rect);
    SetBoldFont(canvas, fontName, color, size);
    // Half the spare height goes above the text: in a box from 100 to 160, a text 20 high starts
    // at 120. One 80 high starts at 90. The measuring relies on the font set just before.
    const int top = rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(text)) / 2;
    const int left = rect.Left + (rect.Right - rect.Left - canvas.TextWidth(text)) / 2;
    canvas.TextOut(left, top, text);
    display->ReleaseCanvas();
}

void DrawBanner(TDXDraw* display, std::string_view text, const TPictureItem& picture,
                const std::string& fontName, TColor color, uint16_t size) {
    // Name, size and style must match what SetBoldFont sets, or the box would be fitted to a
    // different text.
    const int width = MeasureText(TFont{.Name = fontName, .Size = size, .Style = fsBold}, text);
    DrawMessageBox(display, RectOf(BannerBoxFor(width)), text, picture, fontName, color, size);
}
