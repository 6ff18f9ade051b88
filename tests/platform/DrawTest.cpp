/*
 * Checks the drawing code pixel by pixel on small surfaces filled with one background value.
 * Pictures are built with known pixels, drawn through TPictureItem, TDIB or TCanvas, and the
 * surface is then compared with literal values, with a formula worked out inside the test, or with
 * ModelDraw, which sets pixels one at a time. Most of the effort goes into borders: positions
 * partly or wholly off the surface, empty and inverted rectangles, and the exclusive right and
 * bottom edges. Surfaces and pictures are often reused within a test, so later expectations build
 * on what earlier calls left there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "TestSupport.h"
#include "platform/Canvas.h"
#include "platform/DIB.h"

namespace {

// Red 1, green 2, blue 2 in RGB565: every channel is non-zero, so lost background bits show, and
// Numbered's small pictures, starting at 0x1000, never contain this value.
constexpr uint16_t Back = 0x0842;
constexpr uint16_t Key = 0xF81F; // magenta

// Plain per-pixel model of drawing the source rectangle at (x, y).
TSurface ModelDraw(TSurface dest, const TPictureItem& p, int x, int y, TRect src) {
    // The surface came in by value, so the caller's copy stays untouched and can be drawn on by
    // the code under test afterwards.
    const uint16_t key = ColorToRGB565(p.TransparentColor);
    // No clipping happens here: points that fall outside the surface are passed to SetPixel as
    // they are, which keeps the model free of the border arithmetic it is there to check.
    for (int v = 0; v < src.Height(); ++v)
        for (int u = 0; u < src.Width(); ++u) {
            const uint16_t s = p.Picture.Pixel(src.Left + u, src.Top + v);
            if (!(p.Transparent && s == key)) dest.SetPixel(x + u, y + v, s);
        }
    return dest;
}

// Pixel (x, y) holds 0x1000 + y * width + x, so a wrong value in a result tells which source pixel
// was taken. The values stay distinct as long as they fit in 16 bits.
TPictureItem Numbered(int width, int height) {
    TPictureItem p;
    p.Picture.SetSize(width, height);
    for (int i = 0; i < width * height; ++i)
        p.Picture.Pixels()[i] = static_cast<uint16_t>(0x1000 + i);
    p.Transparent = false;
    return p;
}

} // namespace

TEST(Surface, ColourConversionKeepsWhiteAndRoundTrips) {
    EXPECT_EQ(ColorToRGB565(RGB(255, 255, 255)), 0xFFFF);
    EXPECT_EQ(ColorToRGB565(RGB(255, 0, 0)), 0xF800);
    EXPECT_EQ(ColorToRGB565(RGB(0, 0, 255)), 0x001F);
    EXPECT_EQ(RGB565ToColor(0xFFFF), RGB(255, 255, 255));
    EXPECT_EQ(RGB565ToColor(0x07E0), RGB(0, 255, 0));
    // Every 16-bit value has to survive the trip through TColor; copying a surface to a bitmap and
    // back is expected to be lossless further down.
    for (int p = 0; p < 65536; ++p)
        ASSERT_EQ(ColorToRGB565(RGB565ToColor(static_cast<uint16_t>(p))), p);
}

TEST(Surface, AdditiveFillSaturatesEachChannel) {
    const TColor adds[] = {RGB(95, 95, 0), RGB(0, 55, 55), RGB(255, 255, 255), RGB(8, 4, 8),
                           RGB(200, 0, 100)};
    // 256 x 256 gives exactly one pixel for each of the 65536 RGB565 values, so one fill tests
    // them all against an addend.
    TSurface s(256, 256);
    for (TColor add : adds) {
        // The fill works in place, so the full range of values is written again before each
        // addend.
        for (int p = 0; p < 65536; ++p)
            s.Pixels()[p] = static_cast<uint16_t>(p);
        s.FillRectAdd(Rect(0, 0, 256, 256), add);
        const uint16_t a = ColorToRGB565(add);
        for (int p = 0; p < 65536; ++p) {
            // Channels are added and capped separately, so that none carries into its neighbour.
            // Adding RGB(8, 4, 8), one step of each channel, to 0x0842 gives 2, 3 and 3, which is
            // 0x1063.
            const int r = std::min(31, (p >> 11) + (a >> 11));
            const int g = std::min(63, ((p >> 5) & 63) + ((a >> 5) & 63));
            const int b = std::min(31, (p & 31) + (a & 31));
            ASSERT_EQ(s.Pixels()[p], (r << 11) | (g << 5) | b) << "pixel " << p << " add " << a;
        }
    }
}

TEST(Surface, AdditiveFillClipsAndBlackChangesNothing) {
    TSurface s = FilledSurface(5, 4, Back);
    s.FillRectAdd(Rect(-10, -10, 100, 100), RGB(0, 0, 0));
    s.FillRectAdd(Rect(-10, -10, 100, 100), RGB(3, 3, 7)); // below one step of every channel
    EXPECT_EQ(s.Pixels(), FilledSurface(5, 4, Back).Pixels());

    // Only columns 3 and 4 of rows 0 and 1 lie on the surface. Red goes from 1 to its cap of 31
    // while green and blue gain nothing, which is why the expected value is simply Back | 0xF800.
    s.FillRectAdd(Rect(3, -2, 9, 2), RGB(255, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(s.Pixel(x, y), x >= 3 && y < 2 ? (Back | 0xF800) : Back) << x << "," << y;
    s.FillRectAdd(Rect(2, 2, 2, 4), RGB(255, 255, 255)); // empty
    s.FillRectAdd(Rect(4, 3, 1, 1), RGB(255, 255, 255)); // inverted
    // This pixel would turn white if the right edge of the empty rectangle counted as inside, or
    // if the inverted one were put in order, since it would then span (1, 1) to (3, 2).
    EXPECT_EQ(s.Pixel(2, 2), Back);
}

TEST(PictureDraw, ClipsAtEveryBorder) {
    // Wide enough for the eight-pixel steps and their remainders, with transparent holes.
    TPictureItem p = Numbered(21, 3);
    // Because 21 is not a multiple of 4, the holes shift from row to row: the first one is in
    // column 0, then 3, then 2.
    for (int i = 0; i < 63; i += 4)
        p.Picture.Pixels()[i] = Key;
    p.TransparentColor = RGB(255, 0, 255);
    // On a 26 x 5 surface these cover a full fit, each side cut, a single visible pixel at (25,
    // 4), a single column at (-20, 0), and places just outside or far away. INT32_MIN is there
    // because negating it to find the first visible column would overflow.
    const TPoint places[] = {{1, 1},  {-2, 0},    {0, -2},     {9, 1},
                             {1, 3},  {-13, -2},  {25, 4},     {-20, 0},
                             {26, 5}, {-1000, 2}, {2, 100000}, {INT32_MIN, INT32_MIN}};
    AtEveryVectorLevel([&] {
        for (bool transparent : {false, true}) {
            p.Transparent = transparent;
            for (TPoint at : places) {
                TSurface dest = FilledSurface(26, 5, Back);
                const TSurface expected = ModelDraw(dest, p, at.X, at.Y, Rect(0, 0, 21, 3));
                p.Draw(dest, at.X, at.Y, 0);
                EXPECT_EQ(dest.Pixels(), expected.Pixels()) << at.X << "," << at.Y;
                TSurface stretched = FilledSurface(26, 5, Back);
                p.StretchDraw(stretched, Bounds(at.X, at.Y, 21, 3),
                              0); // same size: the same result
                EXPECT_EQ(stretched.Pixels(), expected.Pixels()) << at.X << "," << at.Y;
            }
        }
    });
    // One case spelled out, so that the model itself is checked.
    TPictureItem small = Numbered(4, 3);
    TSurface dest = FilledSurface(3, 2, Back);
    // Two columns and one row are cut off, so the first visible source pixel is (2, 1), number 1 *
    // 4 + 2 = 6. The third column of the surface lies beyond the picture and keeps the background.
    small.Draw(dest, -2, -1, 0);
    EXPECT_EQ(dest.Pixels(), (std::vector<uint16_t>{0x1006, 0x1007, Back, 0x100A, 0x100B, Back}));
}

TEST(PictureDraw, PatternsAndTransparentColour) {
    // With 2 x 1 patterns, numbered row by row, this holds {1, 2}, {3, Key}, {5, Key} and {7, 8}.
    TPictureItem p = MakePicture(4, 2, {1, 2, 3, Key, 5, Key, 7, 8});
    p.PatternWidth = 2;
    p.PatternHeight = 1;
    EXPECT_EQ(p.PatternCount(), 4);
    EXPECT_EQ(p.PatternRect(3), Bounds(2, 1, 2, 1));
    // The grid follows each change of the pattern size and of the picture under it.
    {
        // A copy, so that the changes to the grid below do not reach the draws made with p later.
        TPictureItem grid = p;
        grid.PatternWidth = 1;
        EXPECT_EQ(grid.PatternCount(), 8);
        EXPECT_EQ(grid.PatternColumns(), 4);
        EXPECT_EQ(grid.PatternRect(5), Bounds(1, 1, 1, 1));
        grid.Picture = MakePicture(6, 1, {1, 2, 3, 4, 5, 6}).Picture;
        EXPECT_EQ(grid.PatternCount(), 6);
        EXPECT_EQ(grid.PatternRect(5), Bounds(5, 0, 1, 1));
        grid.PatternWidth = 0; // the whole width
        EXPECT_EQ(grid.PatternColumns(), 1);
        // One column and one row leave only pattern 0, so index 1 is out of range and yields an
        // empty rectangle.
        EXPECT_EQ(grid.PatternRect(1), TRect{});
        grid.PatternHeight = 2; // taller than the picture: no pattern
        EXPECT_EQ(grid.PatternCount(), 0);
    }
    p.Transparent = true;
    p.TransparentColor = RGB(255, 0, 255);

    TSurface dest = FilledSurface(3, 1, Back);
    p.Draw(dest, 0, 0, 1); // 3, Key
    // Overwrites the pixel that the key colour of the first draw left alone; its own key pixel
    // leaves the third one as background.
    p.Draw(dest, 1, 0, 2); // 5, Key
    EXPECT_EQ(dest.Pixels(), (std::vector<uint16_t>{3, 5, Back}));
    // One below the range, one past the last pattern and one far beyond: all three ways of drawing
    // must ignore them.
    for (int bad : {-1, 4, 1000}) {
        p.Draw(dest, 0, 0, bad);
        p.StretchDraw(dest, Rect(0, 0, 3, 1), bad);
        p.DrawRotate(dest, 0, 0, 2, 1, bad, 0, 0, 0);
    }
    EXPECT_EQ(dest.Pixels(), (std::vector<uint16_t>{3, 5, Back}));

    p.Transparent = false; // the key colour is an ordinary colour then
    p.Draw(dest, 0, 0, 1);
    EXPECT_EQ(dest.Pixels(), (std::vector<uint16_t>{3, Key, Back}));
}

TEST(PictureDraw, StretchCoversTheRectangleWithRightAndBottomExclusive) {
    TPictureItem p = MakePicture(2, 2, {1, 2, 3, 4});
    TSurface dest = FilledSurface(6, 6, Back);
    p.StretchDraw(dest, Rect(1, 1, 5, 5), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
            // Each source pixel covers a 2 x 2 block: at (3, 1) the formula gives 1 + 1 + 0 = 2,
            // and at (1, 3) it gives 1 + 0 + 2 = 3.
            const uint16_t want =
                inside ? static_cast<uint16_t>(1 + (x - 1) / 2 + 2 * ((y - 1) / 2)) : Back;
            EXPECT_EQ(dest.Pixel(x, y), want) << x << "," << y;
        }

    // Clipped on the left and top: the visible part is the lower right of the scaled picture.
    TSurface clipped = FilledSurface(2, 2, Back);
    p.StretchDraw(clipped, Rect(-2, -2, 2, 2), 0);
    EXPECT_EQ(clipped.Pixels(), (std::vector<uint16_t>{4, 4, 4, 4}));
    // Clipped on the right and bottom, shrunk, and empty or inverted rectangles.
    TSurface shrunk = FilledSurface(3, 3, Back);
    TPictureItem big = Numbered(8, 8);
    // Eight pixels shrink to four, so every second one is taken. Only the first two columns and
    // rows fit on the surface: source columns 0 and 2 of rows 0 and 2.
    big.StretchDraw(shrunk, Rect(1, 1, 5, 5), 0);
    EXPECT_EQ(shrunk.Pixels(), (std::vector<uint16_t>{Back, Back, Back, Back, 0x1000, 0x1002, Back,
                                                      0x1010, 0x1012}));
    big.StretchDraw(shrunk, Rect(2, 2, 2, 9), 0);
    big.StretchDraw(shrunk, Rect(3, 3, 0, 0), 0);
    EXPECT_EQ(shrunk.Pixel(2, 2), 0x1012);
}

TEST(PictureDraw, WideStretchMatchesAPlainModel) {
    TPictureItem p = Numbered(7, 5);
    p.Picture.SetPixel(3, 2, Key);
    p.Transparent = true;
    p.TransparentColor = RGB(255, 0, 255);
    // Enlarged and cut on all four sides, narrow but running past the bottom, and shrunk to 3 x 3.
    // Only the first reaches the transparent source pixel: the other two are 3 wide and sample
    // columns 0, 2 and 4.
    const TRect rects[] = {Rect(-5, -3, 40, 17), Rect(2, 1, 5, 30), Rect(10, 0, 13, 3)};
    for (const TRect& r : rects) {
        TSurface dest = FilledSurface(37, 13, Back);
        p.StretchDraw(dest, r, 0);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 37; ++x) {
                uint16_t want = Back;
                if (PtInRect(r, TPoint{x, y})) {
                    const uint16_t s =
                        p.Picture.Pixel((x - r.Left) * 7 / r.Width(), (y - r.Top) * 5 / r.Height());
                    want = s == Key ? Back : s;
                }
                ASSERT_EQ(dest.Pixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(PictureDraw, StretchHonoursTransparencyAndWholeUsesEveryPattern) {
    TPictureItem p = MakePicture(2, 1, {Key, 7});
    p.PatternWidth = 1;
    p.Transparent = true;
    p.TransparentColor = RGB(255, 0, 255);
    TSurface dest = FilledSurface(4, 1, Back);
    p.StretchDraw(dest, Rect(0, 0, 2, 1), 0); // the transparent pattern
    EXPECT_EQ(dest.Pixels(), FilledSurface(4, 1, Back).Pixels());
    // Ignores the pattern grid: the whole two-pixel picture is doubled, and its transparent half
    // leaves the background.
    p.StretchDrawWhole(dest, Rect(0, 0, 4, 1));
    EXPECT_EQ(dest.Pixels(), (std::vector<uint16_t>{Back, Back, 7, 7}));
}

TEST(PictureDraw, RotationTurnsClockwiseAboutThePivot) {
    // A one-pixel-wide arrow pointing up: tip 1, then 2, then 3.
    TPictureItem arrow = MakePicture(1, 3, {1, 2, 3});
    struct {
        int Angle;
        std::array<TPoint, 3> Places; // of 1, 2, 3
    } const cases[] = {
        {0, {{{4, 4}, {4, 5}, {4, 6}}}},
        {64, {{{3, 4}, {2, 4}, {1, 4}}}}, // points right, lying left of the pivot
        {128, {{{3, 3}, {3, 2}, {3, 1}}}},
        {192, {{{4, 3}, {5, 3}, {6, 3}}}},
        {320, {{{3, 4}, {2, 4}, {1, 4}}}},
        {-192, {{{3, 4}, {2, 4}, {1, 4}}}},
    };
    // A full turn is 256, so 320 and -192 both equal 64. The pivot is the top left corner of pixel
    // (4, 4), not its centre: the middle of the tip, offset (0.5, 0.5), turns to (-0.5, 0.5) and
    // so lands in pixel (3, 4).
    for (const auto& c : cases) {
        TSurface dest = FilledSurface(8, 8, Back);
        arrow.DrawRotate(dest, 4, 4, 1, 3, 0, 0.0, 0.0, c.Angle);
        TSurface expected = FilledSurface(8, 8, Back);
        for (int i = 0; i < 3; ++i)
            expected.SetPixel(c.Places[i].X, c.Places[i].Y, static_cast<uint16_t>(i + 1));
        EXPECT_EQ(dest.Pixels(), expected.Pixels()) << "angle " << c.Angle;
    }
    // The centre as pivot: a half turn of a 2 x 2 picture about its middle swaps corners.
    TPictureItem square = MakePicture(2, 2, {1, 2, 3, 4});
    TSurface dest = FilledSurface(2, 2, Back);
    square.DrawRotate(dest, 1, 1, 2, 2, 0, 0.5, 0.5, 128);
    EXPECT_EQ(dest.Pixels(), (std::vector<uint16_t>{4, 3, 2, 1}));
}

TEST(PictureDraw, RotationClipsAndSkipsTheTransparentColour) {
    TPictureItem p = Numbered(8, 8);
    p.Picture.SetPixel(0, 0, Key);
    p.Transparent = true;
    p.TransparentColor = RGB(255, 0, 255);
    TSurface dest = FilledSurface(8, 8, Back);
    p.DrawRotate(dest, 0, 0, 8, 8, 0, 0.0, 0.0, 0);
    EXPECT_EQ(dest.Pixel(0, 0), Back);
    EXPECT_EQ(dest.Pixel(7, 7), 0x103F);
    // These draws run the clipping with the rotated square hanging over different edges, at angles
    // from 0 to 252; no pixels are compared.
    for (int angle = 0; angle < 256; angle += 7)
        for (TPoint at : {TPoint{0, 0}, TPoint{7, 7}, TPoint{-3, 9}, TPoint{4, -6}})
            p.DrawRotate(dest, at.X, at.Y, 8, 8, 0, 0.3, 0.9, angle);
    // An eighth of a turn of a solid square keeps about its area.
    TPictureItem solid = MakePicture(1, 1, {9});
    TSurface big = FilledSurface(40, 40, Back);
    // The half diagonal is about 7, so the turned square lies fully inside the surface and nothing
    // is lost to clipping. The tolerance allows for its jagged edges.
    solid.DrawRotate(big, 20, 20, 10, 10, 0, 0.5, 0.5, 32);
    const auto drawn = std::count(big.Pixels().begin(), big.Pixels().end(), 9);
    EXPECT_NEAR(static_cast<double>(drawn), 100.0, 15.0);
}

TEST(Bitmap, CopiesPicturesAndSurfacesPixelForPixel) {
    TPictureItem p = MakePicture(2, 1, {0xF800, 0x0000});
    TDIB dib;
    dib.AssignPicture(p);
    ASSERT_EQ(dib.Width(), 2);
    EXPECT_EQ(dib.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(dib.Pixel(1, 0), 0u);

    dib.Transparent = true; // black
    TSurface dest = FilledSurface(3, 2, Back);
    // Only the second pixel, the transparent black one, falls on the surface, so this draws
    // nothing; the next call shows only the red one, at the right border.
    dib.DrawOn(dest, -1, 1);
    dib.DrawOn(dest, 2, 0);
    EXPECT_EQ(dest.Pixels(), (std::vector<uint16_t>{Back, Back, 0xF800, Back, Back, Back}));

    // Surface to bitmap and back gives the same pixels; a doubled copy stretches.
    TSurface source(4, 4);
    // The largest value, 15 * 4099 = 61485, still fits in 16 bits, so all sixteen pixels differ
    // and a swapped pair would show.
    for (int i = 0; i < 16; ++i)
        source.Pixels()[i] = static_cast<uint16_t>(i * 4099);
    TCanvas canvas(source);
    TDIB snapshot;
    snapshot.SetSize(4, 4);
    canvas.CopyRectTo(snapshot, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4));
    TSurface back(4, 4);
    TCanvas(back).Draw(0, 0, snapshot);
    EXPECT_EQ(back.Pixels(), source.Pixels());
    TDIB doubled;
    doubled.SetSize(4, 4);
    doubled.CopyFrom(snapshot, Rect(0, 0, 2, 2), Rect(0, 0, 4, 4));
    EXPECT_EQ(doubled.Pixel(1, 1), snapshot.Pixel(0, 0));
    // Each source pixel fills a 2 x 2 block, so (3, 2) halves and rounds down to (1, 1).
    EXPECT_EQ(doubled.Pixel(3, 2), snapshot.Pixel(1, 1));
    // Rectangles beyond either side copy only what exists.
    doubled.CopyFromSurface(source, Rect(-4, -4, 8, 8), Rect(-2, -2, 10, 10));
    // Both rectangles are 12 x 12, so this is a plain shift by two: (3, 3) comes from (1, 1) of
    // the source.
    EXPECT_EQ(doubled.Pixel(3, 3), snapshot.Pixel(1, 1));
}

TEST(CanvasPolygon, ThreePixelFrameWithClearBrush) {
    TSurface s = FilledSurface(20, 20, Back);
    TCanvas canvas(s);
    canvas.Pen.Color = RGB(255, 0, 0);
    canvas.Pen.Width = 3;
    canvas.Brush.Style = TBrushStyle::bsClear;
    const TPoint frame[] = {{5, 5}, {15, 5}, {15, 12}, {5, 12}};
    canvas.Polygon(frame);
    const uint16_t red = 0xF800;
    for (int t = 4; t <= 6; ++t) {
        EXPECT_EQ(s.Pixel(10, t), red) << t;     // top edge, 3 rows about y = 5
        EXPECT_EQ(s.Pixel(t + 10, 8), red) << t; // right edge about x = 15
        EXPECT_EQ(s.Pixel(10, t + 7), red) << t; // bottom edge about y = 12
    }
    EXPECT_EQ(s.Pixel(10, 3), Back);
    EXPECT_EQ(s.Pixel(10, 7), Back);
    EXPECT_EQ(s.Pixel(10, 9), Back); // inside stays
    EXPECT_EQ(s.Pixel(4, 4), red);   // corners are closed

    // Filled with a solid brush; a frame over the edges clips.
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = RGB(0, 0, 255);
    canvas.Polygon(frame);
    EXPECT_EQ(s.Pixel(10, 9), 0x001F);
    // The outline runs one pixel outside the surface, but a pen three wide reaches one pixel to
    // each side, so the border columns and rows still turn red.
    const TPoint outside[] = {{-1, -1}, {20, -1}, {20, 20}, {-1, 20}};
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Polygon(outside);
    EXPECT_EQ(s.Pixel(0, 0), red);
    EXPECT_EQ(s.Pixel(19, 19), red);
    // Products of edge lengths this large exceed 32 bits. No pixel is checked afterwards; the call
    // only has to return.
    const TPoint far[] = {{-100000, 5}, {100000, 5}, {3, INT32_MAX}};
    canvas.Polygon(far);
}

TEST(CanvasPolygon, SolidFillReachesItsRightEdgeAndTheSurfaceBorder) {
    const uint16_t red = 0xF800, blue = 0x001F;
    // The pen is one wide and covers the Right column itself, so the brush ends at Right - 1, or
    // at column 19 when the polygon goes beyond the 20-pixel surface.
    const struct {
        const char* Name;
        int Left, Right; // the polygon's x extent; its pen runs along both
        int LastFilled;  // the last column the brush must reach on row 5
    } cases[] = {
        {"inside", 3, 12, 11},
        {"past the right border", 3, 25, 19},
        {"past the left border", -5, 12, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSurface s = FilledSurface(20, 10, Back);
        TCanvas canvas(s);
        canvas.Pen.Color = RGB(255, 0, 0);
        canvas.Pen.Width = 1;
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.Brush.Color = RGB(0, 0, 255);
        const TPoint box[] = {{c.Left, 2}, {c.Right, 2}, {c.Right, 8}, {c.Left, 8}};
        canvas.Polygon(box);
        // The first column right of the left pen line, or column 1 when that line is off the
        // surface.
        EXPECT_EQ(s.Pixel(std::max(c.Left, 0) + 1, 5), blue);
        EXPECT_EQ(s.Pixel(c.LastFilled, 5), blue);
        // The right pen line is visible only in this case; the column after it shows that the fill
        // does not run past the outline.
        if (c.Right < 20) {
            EXPECT_EQ(s.Pixel(c.Right, 5), red);
            EXPECT_EQ(s.Pixel(c.Right + 1, 5), Back);
        }
    }
}
