// The 16-bit RGB565 surface in memory that every picture is drawn on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

uint16_t ColorToRGB565(TColor color);
TColor RGB565ToColor(uint16_t pixel);

class TSurface {
public:
    TSurface() = default;
    TSurface(int width, int height) { SetSize(width, height); }

    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    uint16_t* Row(int y) { return FPixels.data() + static_cast<size_t>(y) * FWidth; }
    const uint16_t* Row(int y) const { return FPixels.data() + static_cast<size_t>(y) * FWidth; }
    // Out-of-range reads give 0 and writes do nothing.
    uint16_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint16_t pixel);
    const std::vector<uint16_t>& Pixels() const { return FPixels; }
    std::vector<uint16_t>& Pixels() { return FPixels; }

    void Fill(TColor color);
    // Adds the colour to every pixel of the rectangle, per channel and saturating; black changes nothing.
    void FillRectAdd(const TRect& rect, TColor color);

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint16_t> FPixels;
};
