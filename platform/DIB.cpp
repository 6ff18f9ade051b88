/*
 * Stores a bitmap as RGB565 pixels, fills it from pictures, surfaces or other bitmaps, and draws
 * it onto a surface. Both rectangle copies run through StretchCopy, which does the clipping and
 * scaling, and end in CopyRun, which writes the pixels. FTag stands for the current contents: the
 * writers renew it, and DrawOn hands its id to the draw operation. A new method that writes
 * FPixels must renew it too, or changed pixels would pass under the old id.
 */
#include "platform/DIB.h"

#include <algorithm>

#include "platform/Blit.h"

namespace {

// Puts red in the high byte and blue in the low one: red 255, green 128, blue 0 becomes 0xFF8000.
uint32_t ColorToRgb(TColor c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | static_cast<uint32_t>(GetBValue(c));
}

uint32_t Pixel565ToRgb(uint16_t p) {
    return ColorToRgb(RGB565ToColor(p));
}

// Drops the low 3, 2 and 3 bits of red, green and blue without rounding: 0xFF8040 gives 31, 32 and
// 8, packed as 0xFC08.
uint16_t RgbTo565(uint32_t rgb) {
    return static_cast<uint16_t>((((rgb >> 19) & 0x1F) << 11) | (((rgb >> 10) & 0x3F) << 5) |
                                 ((rgb >> 3) & 0x1F));
}

// Calls put(destX, destY, sourceX, sourceY, count) for the runs of pixels of destRect that lie
// inside the destination and whose (stretched) source pixels lie inside the source; an unscaled
// run is a whole stretch of a row, a scaled one a single pixel.
template <typename Put>
void StretchCopy(const TRect& sourceRect, const TRect& destRect, int sourceWidth, int sourceHeight,
                 int destWidth, int destHeight, Put put) {
    const int64_t dw = destRect.Width(), dh = destRect.Height();
    const int64_t sw = sourceRect.Width(), sh = sourceRect.Height();
    // Also keeps the divisions below from dividing by zero. Negative sizes do not mirror; they
    // copy nothing.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const int top = std::max(destRect.Top, 0), bottom = std::min(destRect.Bottom, destHeight);
    const int left = std::max(destRect.Left, 0), right = std::min(destRect.Right, destWidth);
    for (int y = top; y < bottom; ++y) {
        // y starts no higher than destRect.Top, so the quotient is never negative and rounds down.
        // Stretching 2 rows to 4 reads source rows 0, 0, 1, 1.
        const int64_t sy = sourceRect.Top + (y - destRect.Top) * sh / dh;
        if (sy < 0 || sy >= sourceHeight) continue;
        // Only the widths need to match for whole runs, since the row has already been chosen; a
        // copy stretched just in height still takes this path.
        if (sw == dw) {
            // Source column = x + shift; keep the part of [left, right) that lands inside.
            const int64_t shift = int64_t{sourceRect.Left} - destRect.Left;
            // With a source left of -2 and a destination left of 5, shift is -7, so copying starts
            // at column 7, which reads source column 0. Columns without a source pixel keep what
            // they had.
            const int64_t from = std::max<int64_t>(left, -shift);
            const int64_t to = std::min<int64_t>(right, sourceWidth - shift);
            if (from < to)
                put(static_cast<int>(from), y, static_cast<int>(from + shift), static_cast<int>(sy),
                    static_cast<int>(to - from));
            continue;
        }
        for (int x = left; x < right; ++x) {
            const int64_t sx = sourceRect.Left + (x - destRect.Left) * sw / dw;
            if (sx >= 0 && sx < sourceWidth)
                put(x, y, static_cast<int>(sx), static_cast<int>(sy), 1);
        }
    }
}

} // namespace

void TDIB::SetSize(int width, int height) {
    // Renewed even when the size stays the same, because the pixels are cleared below.
    FTag.Renew();
    // One bad dimension empties both, so FPixels always holds exactly width times height pixels,
    // as the index arithmetic elsewhere expects.
    if (width <= 0 || height <= 0) width = height = 0;
    FWidth = width;
    FHeight = height;
    FPixels.assign(static_cast<size_t>(width) * height, 0);
}

uint32_t TDIB::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
    return Pixel565ToRgb(FPixels[static_cast<size_t>(y) * FWidth + x]);
}

void TDIB::SetPixel(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    // Comes after the range check, so a write outside the bitmap leaves the tag alone.
    FTag.Renew();
    FPixels[static_cast<size_t>(y) * FWidth + x] = RgbTo565(rgb);
}

void TDIB::AssignPicture(const TPictureItem& picture) {
    const TSurface& s = picture.Picture;
    // Sizes FPixels to fit before the copy and renews the tag, so nothing more is needed here.
    SetSize(s.Width(), s.Height());
    std::copy(s.Pixels().begin(), s.Pixels().end(), FPixels.begin());
}

void TDIB::CopyFromSurface(const TSurface& source, const TRect& sourceRect, const TRect& destRect) {
    StretchCopy(sourceRect, destRect, source.Width(), source.Height(), FWidth, FHeight,
                [&](int x, int y, int sx, int sy, int count) {
                    CopyRun(source.Row(sy) + sx, count, x, y);
                });
}

void TDIB::CopyFrom(const TDIB& source, const TRect& sourceRect, const TRect& destRect) {
    if (&source == this) {
        // The copy is the point: drawing into this picture would change the source as it is read.
        const TDIB copy = source; // NOLINT(performance-unnecessary-copy-initialization)
        // The second call sees two different objects, so it goes no deeper.
        CopyFrom(copy, sourceRect, destRect);
        return;
    }
    StretchCopy(sourceRect, destRect, source.FWidth, source.FHeight, FWidth, FHeight,
                [&](int x, int y, int sx, int sy, int count) {
                    CopyRun(source.FPixels.data() + static_cast<size_t>(sy) * source.FWidth + sx,
                            count, x, y);
                });
}

// Checks no bounds: StretchCopy has already kept the run inside both pictures. The two ranges must
// not overlap, which CopyFrom ensures by copying itself first.
void TDIB::CopyRun(const uint16_t* from, int count, int x, int y) {
    uint16_t* to = FPixels.data() + static_cast<size_t>(y) * FWidth + x;
    if (std::equal(from, from + count, to)) return;
    FTag.Renew();
    std::copy_n(from, count, to);
}

void TDIB::DrawOn(TSurface& dest, int x, int y) const {
    const TRect clip = dest.Clip();
    const int64_t left = std::max<int64_t>(x, clip.Left);
    const int64_t right = std::min<int64_t>(int64_t{x} + FWidth, clip.Right);
    const int64_t top = std::max<int64_t>(y, clip.Top);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + FHeight, clip.Bottom);
    // Returns before the scope opens, so an empty bitmap or one wholly outside the clip records no
    // operation.
    if (left >= right || top >= bottom) return;
    const TDrawScope scope(dest, [&] {
        // The operation carries this bitmap's address and tag id, not its pixels.
        TDrawOp op{DrawOps::TBitmap{this, FTag.Id(), Transparent, TransparentColor, x, y}};
        op.Tag = &FTag;
        op.Box = Bounds(x, y, FWidth, FHeight);
        return op;
    });
    if (scope.Held()) return;
    // A pixel is left undrawn when its 24-bit value equals the transparent colour; a colour with
    // no exact RGB565 form therefore matches no pixel at all.
    const uint32_t keyRgb = ColorToRgb(TransparentColor);
    const uint16_t key = RgbTo565(keyRgb);
    // Converting to RGB565 and back must return the same value. A red of 1 with no green or blue
    // becomes 0 and reads back as black, so keying is off and black pixels are drawn.
    const bool keyed = Transparent && Pixel565ToRgb(key) == keyRgb;
    const int count = static_cast<int>(right - left);
    for (int64_t row = top; row < bottom; ++row) {
        // Skips the rows and columns cut off by the clip: at x = -5 with the clip starting at 0,
        // reading begins at column 5.
        const uint16_t* src =
            FPixels.data() + static_cast<size_t>(row - y) * FWidth + static_cast<size_t>(left - x);
        uint16_t* dst = dest.Row(static_cast<int>(row)) + left;
        if (keyed)
            CopyRowKeyed(dst, src, count, key);
        else
            CopyRow(dst, src, count);
    }
}
