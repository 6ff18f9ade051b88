// The surface canvas: text, outlines and bitmap copies, with the state a GDI canvas keeps.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/DIB.h"
#include "platform/Types.h"

class TCanvas {
public:
    explicit TCanvas(TSurface& surface) : FSurface(&surface) {}

    TFont Font;
    TPen Pen;
    TBrush Brush;
    // SetBkMode(TRANSPARENT): only the glyphs are drawn; otherwise a box in Brush.Color behind
    // them.
    bool TransparentBackground = false;

    void TextOut(int x, int y, std::string_view text);
    // The pixels TextOut may change.
    TRect TextBounds(int x, int y, std::string_view text);
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);
    // Centred horizontally in the rectangle, starting at its top; no wrapping, no clipping.
    void DrawTextCentered(std::string_view text, const TRect& rect);
    // Closed outline with Pen; filled with Brush unless the brush is clear.
    void Polygon(std::span<const TPoint> points);
    // Copies a rectangle of the surface into a bitmap (stretched if the sizes differ).
    void CopyRectTo(TDIB& dest, const TRect& destRect, const TRect& sourceRect) const;
    void Draw(int x, int y, const TDIB& bitmap);

    TSurface& Surface() { return *FSurface; }

private:
    TSurface* FSurface;
};
