// A 24-bit device-independent bitmap: the cursor's pictures and the background snapshot.
// Everything it is filled from is RGB565, so it keeps its pixels as RGB565: reading a pixel
// back gives the same 24-bit value as the conversion would, and drawing is a row copy.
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
    // 0x00RRGGBB. SetPixel keeps the RGB565 colour the pixel is drawn in, so a value that has
    // no exact RGB565 form reads back as that colour.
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
    // Copies count pixels into row y from column x, renaming the pixels only when they change,
    // so that copying the same picture again leaves a repeated frame repeated.
    void CopyRun(const uint16_t* from, int count, int x, int y);

    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint16_t> FPixels; // RGB565
    TSourceTag FTag;
};
