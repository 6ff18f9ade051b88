// The 16-bit RGB565 surface in memory that every picture is drawn on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

uint16_t ColorToRGB565(TColor color);

// Columns [Left, Right) of one row; empty when Right <= Left.
struct TSpan {
    int Left = 0;
    int Right = 0;
};
TColor RGB565ToColor(uint16_t pixel);

class TSurface {
public:
    TSurface() = default;
    TSurface(int width, int height) { SetSize(width, height); }
    TSurface(const TSurface&) = default;
    TSurface(TSurface&& other) noexcept;
    TSurface& operator=(const TSurface& other);
    TSurface& operator=(TSurface&& other) noexcept;

    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    uint16_t* Row(int y) {
        ++FVersion;
        return FPixels.data() + static_cast<size_t>(y) * FWidth;
    }
    const uint16_t* Row(int y) const { return FPixels.data() + static_cast<size_t>(y) * FWidth; }
    // Out-of-range reads give 0 and writes do nothing.
    uint16_t Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
        return FPixels[static_cast<size_t>(y) * FWidth + x];
    }
    void SetPixel(int x, int y, uint16_t pixel) {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
        ++FVersion;
        FPixels[static_cast<size_t>(y) * FWidth + x] = pixel;
    }
    const std::vector<uint16_t>& Pixels() const { return FPixels; }
    std::vector<uint16_t>& Pixels() {
        ++FVersion;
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

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint16_t> FPixels;
    uint64_t FVersion = 0;
};
