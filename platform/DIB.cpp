#include "platform/DIB.h"

#include <algorithm>

namespace {

uint32_t ColorToRgb(TColor c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | static_cast<uint32_t>(GetBValue(c));
}

uint32_t Pixel565ToRgb(uint16_t p) {
    return ColorToRgb(RGB565ToColor(p));
}

uint16_t RgbTo565(uint32_t rgb) {
    return static_cast<uint16_t>((((rgb >> 19) & 0x1F) << 11) | (((rgb >> 10) & 0x3F) << 5) |
                                 ((rgb >> 3) & 0x1F));
}

// Calls put(destX, destY, sourceX, sourceY) for every pixel of destRect that lies inside the
// destination and whose (stretched) source pixel lies inside the source.
template <typename Put>
void StretchCopy(const TRect& sourceRect, const TRect& destRect, int sourceWidth, int sourceHeight,
                 int destWidth, int destHeight, Put put) {
    const int64_t dw = destRect.Width(), dh = destRect.Height();
    const int64_t sw = sourceRect.Width(), sh = sourceRect.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const int top = std::max(destRect.Top, 0), bottom = std::min(destRect.Bottom, destHeight);
    const int left = std::max(destRect.Left, 0), right = std::min(destRect.Right, destWidth);
    for (int y = top; y < bottom; ++y) {
        const int64_t sy = sourceRect.Top + (y - destRect.Top) * sh / dh;
        if (sy < 0 || sy >= sourceHeight) continue;
        for (int x = left; x < right; ++x) {
            const int64_t sx = sourceRect.Left + (x - destRect.Left) * sw / dw;
            if (sx >= 0 && sx < sourceWidth) put(x, y, static_cast<int>(sx), static_cast<int>(sy));
        }
    }
}

} // namespace

void TDIB::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) width = height = 0;
    FWidth = width;
    FHeight = height;
    FPixels.assign(static_cast<size_t>(width) * height, 0);
}

uint32_t TDIB::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
    return FPixels[static_cast<size_t>(y) * FWidth + x];
}

void TDIB::SetPixel(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    FPixels[static_cast<size_t>(y) * FWidth + x] = rgb & 0xFFFFFF;
}

void TDIB::AssignPicture(const TPictureItem& picture) {
    const TSurface& s = picture.Picture;
    SetSize(s.Width(), s.Height());
    for (size_t i = 0; i < FPixels.size(); ++i)
        FPixels[i] = Pixel565ToRgb(s.Pixels()[i]);
}

void TDIB::CopyFromSurface(const TSurface& source, const TRect& sourceRect, const TRect& destRect) {
    StretchCopy(sourceRect, destRect, source.Width(), source.Height(), FWidth, FHeight,
                [&](int x, int y, int sx, int sy) {
                    FPixels[static_cast<size_t>(y) * FWidth + x] =
                        Pixel565ToRgb(source.Row(sy)[sx]);
                });
}

void TDIB::CopyFrom(const TDIB& source, const TRect& sourceRect, const TRect& destRect) {
    if (&source == this) {
        const TDIB copy = source;
        CopyFrom(copy, sourceRect, destRect);
        return;
    }
    StretchCopy(sourceRect, destRect, source.FWidth, source.FHeight, FWidth, FHeight,
                [&](int x, int y, int sx, int sy) {
                    FPixels[static_cast<size_t>(y) * FWidth + x] =
                        source.FPixels[static_cast<size_t>(sy) * source.FWidth + sx];
                });
}

void TDIB::DrawOn(TSurface& dest, int x, int y) const {
    const uint32_t key = ColorToRgb(TransparentColor);
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + FWidth, dest.Width());
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + FHeight, dest.Height());
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t* src = FPixels.data() + static_cast<size_t>(row - y) * FWidth;
        uint16_t* dst = dest.Row(static_cast<int>(row));
        for (int64_t col = left; col < right; ++col) {
            const uint32_t p = src[col - x];
            if (!Transparent || p != key) dst[col] = RgbTo565(p);
        }
    }
}
