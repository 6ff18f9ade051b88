// The 16-bit RGB565 surface in memory that every picture is drawn on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/DrawList.h"
#include "platform/Types.h"

uint16_t ColorToRGB565(TColor color);

// The 8-bit channels of an RGB565 pixel, each scaled to 0..255 and rounded (multiply and shift:
// the present's vector code does the same). The one conversion for the window, every saved
// picture and reading a pixel back, so that all of them show the same colours; white stays
// white and a round trip gives the same pixel.
struct TRgb8 {
    uint32_t R, G, B;
};
constexpr TRgb8 RGB565ToRgb8(uint16_t pixel) {
    const uint32_t r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    return TRgb8{(r * 527 + 23) >> 6, (g * 259 + 33) >> 6, (b * 527 + 23) >> 6};
}
TColor RGB565ToColor(uint16_t pixel);

// Columns [Left, Right) of one row; empty when Right <= Left.
struct TSpan {
    int Left = 0;
    int Right = 0;
};

class TSurface {
public:
    TSurface() = default;
    TSurface(int width, int height) { SetSize(width, height); }
    // A copy is a surface of its own: no draw list comes with it.
    TSurface(const TSurface& other);
    TSurface(TSurface&& other) noexcept;
    TSurface& operator=(const TSurface& other);
    TSurface& operator=(TSurface&& other) noexcept;

    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    // The pixels drawing may change: the whole surface, unless a draw list redraws a part.
    TRect Clip() const { return FClipped ? FClip : TRect{0, 0, FWidth, FHeight}; }
    // Limits drawing to the rectangle (within the surface) until ResetClip.
    void SetClip(const TRect& rect);
    void ResetClip() { FClipped = false; }
    uint16_t* Row(int y) {
        Writing();
        return FPixels.data() + static_cast<size_t>(y) * FWidth;
    }
    const uint16_t* Row(int y) const {
        Reading();
        return FPixels.data() + static_cast<size_t>(y) * FWidth;
    }
    // Out-of-range reads give 0 and writes do nothing.
    uint16_t Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
        Reading();
        return FPixels[static_cast<size_t>(y) * FWidth + x];
    }
    // Outside the clip rectangle nothing is written.
    void SetPixel(int x, int y, uint16_t pixel) {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
        if (FClipped && (x < FClip.Left || y < FClip.Top || x >= FClip.Right || y >= FClip.Bottom))
            return;
        Writing();
        FPixels[static_cast<size_t>(y) * FWidth + x] = pixel;
    }
    const std::vector<uint16_t>& Pixels() const {
        Reading();
        return FPixels;
    }
    std::vector<uint16_t>& Pixels() {
        Writing();
        return FPixels;
    }

    void Fill(TColor color);
    // Sets every pixel of the rectangle, clipped to the surface.
    void FillRect(const TRect& rect, TColor color);
    // Adds the colour to every pixel of the rectangle, per channel and saturating; black changes
    // nothing.
    void FillRectAdd(const TRect& rect, TColor color);

    // Grows with every change of this surface, and with every writable access (a pointer from
    // Row() or Pixels() counts as written when it is handed out), so that what is derived from
    // the pixels can tell whether it is still current. A copy keeps the figure with the pixels;
    // an assignment moves past both sides' figures.
    uint64_t Version() const { return FVersion; }
    // With the pixels' version, names what they hold for the lists of drawing operations.
    const TSourceTag& Tag() const { return FTag; }

    // The list that records the drawing on this surface (the display's back surface), or none.
    TDrawList* DrawList() const { return FDrawList; }
    void SetDrawList(TDrawList* list) { FDrawList = list; }

private:
    void Writing() {
        ++FVersion;
        if (FDrawList)
            FDrawList->Written();
        else
            FTag.Notify();
    }
    void Reading() const {
        if (FDrawList) FDrawList->Reading();
    }

    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint16_t> FPixels;
    TRect FClip{};
    bool FClipped = false;
    uint64_t FVersion = 0;
    TSourceTag FTag;
    TDrawList* FDrawList = nullptr;
};

template <typename MakeOp> TDrawScope::TDrawScope(const TSurface& dest, MakeOp makeOp) {
    TDrawList* list = dest.DrawList();
    if (!list || list->Busy()) return;
    FHeld = list->Add(makeOp());
    if (!FHeld) FList = list;
}
