#include "engine/RotationCache.h"

#include <algorithm>
#include <bitset>
#include <cstdint>

#include "platform/Picture.h"

namespace {
// Flight pictures are a few dozen pixels; two scratch squares of this side are 8 MB.
constexpr int64_t MaxScratchSide = 2048;
} // namespace

void TRotationCache::Draw(TSurface& dest, const TPictureItem& picture, int x, int y, int angle) {
    const TEntry& entry = Find(picture, angle);
    if (entry.Direct)
        picture.DrawRotate(dest, x, y, entry.Width, entry.Height, 0, 0.0, 0.0, angle);
    else if (entry.Turned)
        entry.Turned->Draw(dest, x + entry.OffsetX, y + entry.OffsetY, 0);
}

const TRotationCache::TEntry& TRotationCache::Find(const TPictureItem& picture, int angle) {
    const int width = picture.EffectivePatternWidth();
    const int height = picture.EffectivePatternHeight();
    for (const TEntry& e : FEntries)
        if (e.Source == &picture && e.Angle == angle && e.Width == width && e.Height == height)
            return e;

    TEntry entry{&picture, width, height, angle, 0, 0, false, nullptr};
    // 64-bit, so that no pattern size can wrap; a pattern too large for scratch surfaces of a
    // sensible size is drawn rotated each time, which costs only the pixels that show.
    const int64_t reach = int64_t{std::max(width, 0)} + std::max(height, 0) + 1;
    if (2 * reach + 1 > MaxScratchSide)
        entry.Direct = true;
    else
        Turn(entry, picture, static_cast<int>(reach));
    FEntries.push_back(std::move(entry));
    return FEntries.back();
}

void TRotationCache::Turn(TEntry& entry, const TPictureItem& picture, int reach) {
    const int width = entry.Width, height = entry.Height, angle = entry.Angle;
    // Turned on two scratch surfaces of different grounds: a pixel the rotated draw wrote is the
    // same on both, one it left alone is not.
    const int side = 2 * reach + 1;
    TSurface dark(side, side);
    TSurface light(side, side);
    dark.Fill(RGB(0, 0, 0));
    light.Fill(RGB(255, 255, 255));
    picture.DrawRotate(dark, reach, reach, width, height, 0, 0.0, 0.0, angle);
    picture.DrawRotate(light, reach, reach, width, height, 0, 0.0, 0.0, angle);
    int left = side, top = side, right = -1, bottom = -1;
    std::bitset<65536> used;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint16_t p = dark.Row(y)[x];
            if (p != light.Row(y)[x]) continue;
            used.set(p);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // A key that no written pixel has marks the pixels the rotation leaves untouched; a picture
    // so large and colourful that it uses every value is drawn rotated each time.
    size_t free = 0;
    while (free < used.size() && used.test(free))
        ++free;
    if (free == used.size()) {
        entry.Direct = true;
    } else if (right >= 0) {
        const auto key = static_cast<uint16_t>(free);
        auto turned = std::make_unique<TPictureItem>();
        turned->Transparent = true;
        turned->TransparentColor = RGB565ToColor(key);
        turned->Picture.SetSize(right - left + 1, bottom - top + 1);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const uint16_t p = dark.Row(y)[x];
                turned->Picture.Row(y - top)[x - left] = p == light.Row(y)[x] ? p : key;
            }
        entry.Turned = std::move(turned);
        entry.OffsetX = left - reach;
        entry.OffsetY = top - reach;
    }
}
