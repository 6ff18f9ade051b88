// A 24-bit device-independent bitmap: the cursor's pictures and the background snapshot.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Picture.h"

class TDIB {
public:
    bool Transparent = false;
    TColor TransparentColor = 0;

    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    // 0x00RRGGBB.
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgb);

    // Takes the whole picture, pixel for pixel.
    void AssignPicture(const TPictureItem& picture);
    // Canvas copies; a source rectangle of another size than the destination is stretched.
    void CopyFromSurface(const TSurface& source, const TRect& sourceRect, const TRect& destRect);
    void CopyFrom(const TDIB& source, const TRect& sourceRect, const TRect& destRect);
    // Draws at (x, y), leaving the transparent colour undrawn when Transparent is set.
    void DrawOn(TSurface& dest, int x, int y) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint32_t> FPixels;
};
