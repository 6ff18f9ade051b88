// The fast paths of drawing (scaled patterns kept per size, RGB565 bitmaps, eight-pixel text
// blending) against plain per-pixel models of what they replace.
#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "platform/Blit.h"
#include "platform/Canvas.h"
#include "platform/DIB.h"
#include "platform/Text.h"

namespace {

constexpr uint16_t Back = 0x0842;
constexpr uint16_t Key = 0xF81F; // magenta

// Nearest-neighbour stretch of a source rectangle over rect, pixel by pixel, 64-bit.
TSurface ModelStretch(TSurface dest, const TPictureItem& p, const TRect& r, const TRect& src) {
    const int64_t dw = int64_t{r.Right} - r.Left, dh = int64_t{r.Bottom} - r.Top;
    const uint16_t key = ColorToRGB565(p.TransparentColor);
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, dest.Height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, dest.Width()); ++x) {
            const int64_t sx = src.Left + (x - int64_t{r.Left}) * src.Width() / dw;
            const int64_t sy = src.Top + (y - int64_t{r.Top}) * src.Height() / dh;
            const uint16_t s = p.Picture.Pixel(static_cast<int>(sx), static_cast<int>(sy));
            if (!(p.Transparent && s == key)) dest.SetPixel(x, y, s);
        }
    return dest;
}

TPictureItem Noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    TPictureItem p;
    p.Picture.SetSize(width, height);
    for (uint16_t& px : p.Picture.Pixels())
        px = random() % 5 == 0 ? Key : static_cast<uint16_t>(random());
    p.Transparent = true;
    p.TransparentColor = RGB(255, 0, 255);
    return p;
}

// Stretches, draws the same again (from what the first kept), and checks both against the
// model; the same for an unscaled draw of the pattern at the rectangle's corner.
void ExpectStretchLikeModel(const TPictureItem& p, int pattern, const TRect& r, int surfaceWidth,
                            int surfaceHeight) {
    const TRect src = p.PatternRect(pattern);
    const TSurface base = FilledSurface(surfaceWidth, surfaceHeight, Back);
    const TSurface want = ModelStretch(base, p, r, src);
    const TSurface wantUnscaled =
        ModelStretch(base, p, Bounds(r.Left, r.Top, src.Width(), src.Height()), src);
    for (int pass = 0; pass < 2; ++pass) {
        TSurface dest = base;
        p.StretchDraw(dest, r, pattern);
        ASSERT_EQ(dest.Pixels(), want.Pixels())
            << "rect " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << " pattern "
            << pattern << " pass " << pass;
        dest = base;
        p.Draw(dest, r.Left, r.Top, pattern);
        ASSERT_EQ(dest.Pixels(), wantUnscaled.Pixels())
            << "at " << r.Left << "," << r.Top << " pattern " << pattern << " pass " << pass;
    }
}

// Opaque but for a few key pixels: at row ends, inside rows, and rows without any.
TPictureItem FewHoles(int width, int height) {
    TPictureItem p = Noise(width, height, 7);
    for (uint16_t& px : p.Picture.Pixels())
        if (px == Key) px = 0x1234;
    for (int y = 0; y < height; y += 3) {
        p.Picture.SetPixel((y * 7) % width, y, Key);
        if (y % 2 == 0) p.Picture.SetPixel(width - 1 - y % 5, y, Key);
    }
    p.Picture.SetPixel(0, 1, Key);
    p.Picture.SetPixel(width - 1, 2, Key);
    return p;
}

} // namespace

TEST(StretchCache, RepeatedStretchesMatchThePlainModelAlsoOffTheSurface) {
    TPictureItem p = Noise(30, 22, 1);
    p.PatternWidth = 15;
    p.PatternHeight = 11;
    // Inside; partly off each edge and corner; larger than the surface; shrunk; and one so large
    // that it is scaled row by row rather than kept.
    const TRect rects[] = {
        Rect(3, 2, 40, 30),   Rect(-17, 4, 25, 31),   Rect(20, -9, 61, 19),
        Rect(30, 25, 77, 70), Rect(-30, -20, 90, 70), Rect(5, 5, 12, 9),
        Rect(-3, 30, 8, 44),  Rect(44, 1, 47, 45),    Rect(-2000, -1500, 2000, 1500)};
    TPictureItem few = FewHoles(30, 22);
    few.PatternWidth = 15;
    few.PatternHeight = 11;
    for (bool transparent : {true, false}) {
        p.Transparent = few.Transparent = transparent;
        for (const TRect& r : rects)
            for (int pattern : {0, 3}) {
                ExpectStretchLikeModel(p, pattern, r, 47, 36);
                ExpectStretchLikeModel(few, pattern, r, 47, 36);
            }
    }
    // The whole picture as one pattern.
    TSurface dest = FilledSurface(47, 36, Back);
    const TSurface want = ModelStretch(dest, p, Rect(-5, 3, 50, 30), Bounds(0, 0, 30, 22));
    for (int pass = 0; pass < 2; ++pass) {
        p.StretchDrawWhole(dest, Rect(-5, 3, 50, 30));
        ASSERT_EQ(dest.Pixels(), want.Pixels()) << pass;
    }
}

TEST(StretchCache, FollowsEveryChangeOfThePicture) {
    TPictureItem p = FewHoles(9, 7);
    const TRect r = Rect(-4, 1, 30, 25);
    ExpectStretchLikeModel(p, 0, r, 26, 20);

    p.Picture.SetPixel(4, 3, 0x1234);
    ExpectStretchLikeModel(p, 0, r, 26, 20);
    p.Picture.SetPixel(4, 4, Key);
    ExpectStretchLikeModel(p, 0, r, 26, 20);
    p.Picture.Pixels()[0] = 0x4321;
    ExpectStretchLikeModel(p, 0, r, 26, 20);
    p.Picture.Row(6)[8] = 0x5555;
    ExpectStretchLikeModel(p, 0, r, 26, 20);
    p.Picture.FillRectAdd(Rect(0, 0, 3, 3), RGB(40, 40, 40));
    ExpectStretchLikeModel(p, 0, r, 26, 20);

    // Replaced by another picture of the same size, by copy and by move.
    const TPictureItem other = Noise(9, 7, 3);
    p.Picture = other.Picture;
    ExpectStretchLikeModel(p, 0, r, 26, 20);
    TSurface moved = Noise(9, 7, 4).Picture;
    p.Picture = std::move(moved);
    ExpectStretchLikeModel(p, 0, r, 26, 20);

    // Patterns, key colour and transparency are read at every draw.
    p.PatternWidth = 3;
    ExpectStretchLikeModel(p, 1, r, 26, 20);
    p.TransparentColor = RGB565ToColor(p.Picture.Pixel(4, 2)); // a colour the picture has
    ExpectStretchLikeModel(p, 1, r, 26, 20);
    p.Transparent = false;
    ExpectStretchLikeModel(p, 1, r, 26, 20);

    // A copy keeps the pixels apart from the original's.
    TPictureItem copy = p;
    copy.Picture.Fill(RGB(10, 200, 30));
    ExpectStretchLikeModel(copy, 1, r, 26, 20);
    ExpectStretchLikeModel(p, 1, r, 26, 20);
    p = copy;
    ExpectStretchLikeModel(p, 1, r, 26, 20);
}

TEST(StretchCache, ManySizesInTurn) {
    // More sizes than are kept, drawn round and round.
    const TPictureItem p = Noise(13, 11, 5);
    for (int round = 0; round < 3; ++round)
        for (int size = 0; size < 7; ++size)
            ExpectStretchLikeModel(p, 0, Bounds(-size, 2, 14 + 5 * size, 12 + 3 * size), 40, 30);
}

TEST(Bitmap, DrawsEveryPixelAsTheTwentyFourBitCompareDecides) {
    // Every RGB565 value once, in a 256 x 256 snapshot.
    TSurface source(256, 256);
    for (int i = 0; i < 65536; ++i)
        source.Pixels()[i] = static_cast<uint16_t>(i);
    TDIB dib;
    dib.SetSize(256, 256);
    dib.CopyFromSurface(source, Rect(0, 0, 256, 256), Rect(0, 0, 256, 256));
    for (int i = 0; i < 65536; i += 97) {
        const TColor c = RGB565ToColor(static_cast<uint16_t>(i));
        const uint32_t rgb = static_cast<uint32_t>(GetRValue(c)) << 16 |
                             static_cast<uint32_t>(GetGValue(c)) << 8 |
                             static_cast<uint32_t>(GetBValue(c));
        ASSERT_EQ(dib.Pixel(i % 256, i / 256), rgb) << i;
    }

    // Keys with an exact RGB565 form leave just that value undrawn; the others none.
    struct {
        bool Transparent;
        TColor Color;
    } const cases[] = {{true, RGB(255, 0, 255)}, {true, RGB(0, 0, 0)}, {true, RGB(255, 255, 255)},
                       {true, RGB(1, 2, 3)},     {true, RGB(8, 4, 9)}, {false, RGB(0, 0, 0)}};
    const TPoint places[] = {{0, 0}, {-100, 37}, {60, -200}, {-255, -255}, {300, 10}, {-256, 0}};
    for (const auto& c : cases)
        for (TPoint at : places) {
            dib.Transparent = c.Transparent;
            dib.TransparentColor = c.Color;
            const uint32_t key = static_cast<uint32_t>(GetRValue(c.Color)) << 16 |
                                 static_cast<uint32_t>(GetGValue(c.Color)) << 8 |
                                 static_cast<uint32_t>(GetBValue(c.Color));
            TSurface want = FilledSurface(300, 280, Back);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const uint32_t p = dib.Pixel(x, y);
                    if (c.Transparent && p == key) continue;
                    const auto channel = [p](int shift) {
                        return static_cast<int>((p >> shift) & 0xFF);
                    };
                    want.SetPixel(at.X + x, at.Y + y,
                                  ColorToRGB565(RGB(channel(16), channel(8), channel(0))));
                }
            TSurface dest = FilledSurface(300, 280, Back);
            dib.DrawOn(dest, at.X, at.Y);
            ASSERT_EQ(dest.Pixels(), want.Pixels()) << at.X << "," << at.Y << " " << c.Color;
        }

    // A value without an exact RGB565 form is kept as the colour it is drawn in.
    dib.SetPixel(3, 3, 0x0A0B0C);
    EXPECT_EQ(dib.Pixel(3, 3), 0x080808u);
}

TEST(TextBlend, EightPixelStepsMatchThePixelFormula) {
    // The blend as a single pixel is written, with alpha taken to five bits.
    const auto model = [](uint16_t d16, uint16_t color, uint8_t a) -> uint16_t {
        if (a == 0) return d16;
        if (a >= 248) return color;
        const uint32_t c = Spread565(color), d = Spread565(d16);
        const uint32_t blended = (d + (((c - d) * ((a + 4u) >> 3)) >> 5)) & 0x07E0F81F;
        return static_cast<uint16_t>(blended | (blended >> 16));
    };
    std::mt19937 random(6);
    const uint16_t colors[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0xFFE0, 0x8410, 0x0841};
    std::vector<uint16_t> row(300), want(300);
    std::vector<uint8_t> coverage(300);
    for (uint16_t color : colors)
        for (int count : {1, 7, 8, 9, 16, 23, 256, 300}) {
            for (int i = 0; i < count; ++i) {
                row[i] = static_cast<uint16_t>(random());
                // Every coverage value, runs of nothing and of full ink among them.
                coverage[i] = count == 256  ? static_cast<uint8_t>(i)
                              : i % 24 < 8  ? 0
                              : i % 24 < 12 ? 255
                                            : static_cast<uint8_t>(random());
                want[i] = model(row[i], color, coverage[i]);
            }
            BlendRow565(row.data(), coverage.data(), count, color);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(row[i], want[i]) << "colour " << color << " count " << count << " at "
                                           << i << " coverage " << int(coverage[i]);
        }
}

TEST(TextBlend, ClippedTextIsThePartOfTheWholeText) {
    TSurface whole = FilledSurface(260, 80, Back);
    TCanvas canvas(whole);
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 14;
    canvas.Font.Style = fsItalic;
    canvas.Font.Color = RGB(255, 255, 0);
    canvas.TransparentBackground = true;
    const std::string text = "Wj\xC8\xE1 \x8E"
                             "ab";
    canvas.TextOut(100, 30, text);
    ASSERT_NE(whole.Pixels(), FilledSurface(260, 80, Back).Pixels());
    // The same text cut by a small surface at every side: each pixel is the one at its place
    // in the whole drawing.
    for (TPoint at : {TPoint{-90, -25}, TPoint{-60, 0}, TPoint{-100, -30}, TPoint{-150, -40},
                      TPoint{-95, -45}, TPoint{-70, -22}}) {
        TSurface part = FilledSurface(37, 13, Back);
        TCanvas partCanvas(part);
        partCanvas.Font = canvas.Font;
        partCanvas.TransparentBackground = true;
        partCanvas.TextOut(100 + at.X, 30 + at.Y, text);
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x - at.X, y - at.Y))
                    << at.X << "," << at.Y << " at " << x << "," << y;
    }
}
