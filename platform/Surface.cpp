/*
 * Converts colours to and from RGB565, copies and moves surfaces, and fills them whole or by
 * rectangle. Each fill first offers itself to the surface's draw list through a TDrawScope and
 * touches the pixels only if it was not held there. Direct changes go through Writing, which
 * raises the version and tells the draw list or the tag, so it has to run before the pixels
 * change.
 */
#include "platform/Surface.h"

#include <algorithm>

#include "platform/Blit.h"

// Drops the low bits of each channel: 255, 128, 0 becomes 31, 32, 0, packed as 0xFC00.
uint16_t ColorToRGB565(TColor color) {
    const auto r = static_cast<uint32_t>(GetRValue(color));
    const auto g = static_cast<uint32_t>(GetGValue(color));
    const auto b = static_cast<uint32_t>(GetBValue(color));
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

TColor RGB565ToColor(uint16_t pixel) {
    const TRgb8 c = RGB565ToRgb8(pixel);
    return RGB(static_cast<int>(c.R), static_cast<int>(c.G), static_cast<int>(c.B));
}

TSurface::TSurface(const TSurface& other)
    : FWidth(other.FWidth), FHeight(other.FHeight), FPixels(other.Pixels()),
      FVersion(other.FVersion) {}

TSurface::TSurface(TSurface&& other) noexcept
    : FWidth(other.FWidth), FHeight(other.FHeight), FVersion(other.FVersion) {
    // Called while the pixels are still in place, as a draw list on the other surface must hear of
    // the change first.
    other.Writing();
    FPixels = std::move(other.FPixels);
    // The moved-from surface is left empty, and changed.
    other.FWidth = other.FHeight = 0;
    other.FPixels.clear();
    ++other.FVersion;
}

TSurface& TSurface::operator=(const TSurface& other) {
    if (this == &other) return *this;
    Writing();
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FPixels = other.Pixels();
    // Ends above both figures: with 7 here and 4 there, Writing makes 8 and this 9.
    FVersion = std::max(FVersion, other.FVersion) + 1;
    return *this;
}

TSurface& TSurface::operator=(TSurface&& other) noexcept {
    if (this == &other) return *this;
    Writing();
    other.Writing();
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FPixels = std::move(other.FPixels);
    FVersion = std::max(FVersion, other.FVersion) + 1;
    other.FWidth = other.FHeight = 0;
    other.FPixels.clear();
    ++other.FVersion;
    return *this;
}

void TSurface::SetSize(int width, int height) {
    Writing();
    // One bad side empties both, as a negative one would become a huge size_t below.
    if (width <= 0 || height <= 0) width = height = 0;
    FWidth = width;
    FHeight = height;
    FPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // The old clip could reach beyond the new size.
    FClipped = false;
}

void TSurface::SetClip(const TRect& rect) {
    FClip = ClipRect(rect, TRect{0, 0, FWidth, FHeight});
    FClipped = true;
}

void TSurface::Fill(TColor color) {
    const TDrawScope scope(*this, [&] {
        TDrawOp op{DrawOps::TFill{color}};
        op.Box = TRect{0, 0, FWidth, FHeight};
        return op;
    });
    if (scope.Held()) return;
    if (FClipped) return FillRect(FClip, color);
    Writing();
    std::fill(FPixels.begin(), FPixels.end(), ColorToRGB565(color));
}

void TSurface::FillRect(const TRect& rect, TColor color) {
    const TDrawScope scope(*this, [&] {
        TDrawOp op{DrawOps::TFillRect{rect, color}};
        op.Box = rect;
        return op;
    });
    if (scope.Held()) return;
    const TRect r = ClipRect(rect, *this);
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    const uint16_t pixel = ColorToRGB565(color);
    for (int y = r.Top; y < r.Bottom; ++y) {
        uint16_t* row = Row(y);
        std::fill(row + r.Left, row + r.Right, pixel);
    }
}

void TSurface::FillRectAdd(const TRect& rect, TColor color) {
    const uint16_t add = ColorToRGB565(color);
    // Tested after conversion, so a near-black such as 7, 3, 7 also counts as nothing to add and
    // is not recorded.
    if (add == 0) return;
    const TDrawScope scope(*this, [&] {
        TDrawOp op{DrawOps::TFillAdd{rect, color}};
        op.Box = rect;
        // Adding twice is not adding once.
        op.Blends = true;
        return op;
    });
    if (scope.Held()) return;
    const TRect r = ClipRect(rect, *this);
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    for (int y = r.Top; y < r.Bottom; ++y)
        AddSaturateRow(Row(y) + r.Left, r.Right - r.Left, add);
}
