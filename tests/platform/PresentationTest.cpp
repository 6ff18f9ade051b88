// The scaled copy into the window against plain reference loops, the layouts and the mouse
// mapping through them, and the change tracking that decides what is presented.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "platform/Presentation.h"

namespace {

constexpr uint32_t Untouched = 0x5A5A5A5A;

// Every pixel different, so that a pixel taken from the wrong place shows; the corners of
// the 565 range included.
TSurface Numbered(int width, int height) {
    TSurface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(x, y, static_cast<uint16_t>((y * width + x) * 2654435761u >> 16));
    s.SetPixel(0, 0, 0xFFFF);
    s.SetPixel(width - 1, height - 1, 0x0000);
    return s;
}

// The reference conversion: each channel scaled to 0..255 and rounded.
uint32_t Reference32(uint16_t p, const TWindowFormat& f) {
    const auto expand = [](int value, int max) {
        return static_cast<uint32_t>(std::lround(value * 255.0 / max));
    };
    return expand(p >> 11, 31) << f.RedShift | expand((p >> 5) & 63, 63) << f.GreenShift |
           expand(p & 31, 31) << f.BlueShift | f.SetBits;
}

uint32_t ReferencePixel(uint16_t p, const TWindowFormat& f) {
    return f.BytesPerPixel == 2 ? p : Reference32(p, f);
}

// A window-sized buffer of one format, read back pixel by pixel.
struct TWindowPixels {
    TWindowPixels(int width, int height, const TWindowFormat& format)
        : Width(width), Height(height), Format(format),
          // Rows padded, as a window surface's may be.
          Pitch(width * format.BytesPerPixel + 12), Bytes(static_cast<size_t>(Pitch) * height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, Untouched);
    }
    uint32_t At(int x, int y) const {
        const uint8_t* p = Bytes.data() + y * Pitch + x * Format.BytesPerPixel;
        if (Format.BytesPerPixel == 2) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    void Set(int x, int y, uint32_t v) {
        uint8_t* p = Bytes.data() + y * Pitch + x * Format.BytesPerPixel;
        if (Format.BytesPerPixel == 2) {
            const auto v16 = static_cast<uint16_t>(v);
            std::memcpy(p, &v16, 2);
        } else {
            std::memcpy(p, &v, 4);
        }
    }
    uint32_t UntouchedValue() const {
        return Format.BytesPerPixel == 2 ? (Untouched & 0xFFFF) : Untouched;
    }
    int Width, Height;
    TWindowFormat Format;
    int Pitch;
    std::vector<uint8_t> Bytes;
};

const TWindowFormat Formats[] = {
    {4, 16, 8, 0, 0},          // XRGB, the usual 24-bit X display
    {4, 16, 8, 0, 0xFF000000}, // ARGB with alpha set: XRGB's copier with bits to set
    {4, 0, 8, 16, 0xFF000000}, // ABGR with alpha set
    {2, 0, 0, 0, 0},           // a 16-bit display: copied as it is
};

// Checks every window pixel after presenting source rectangle `part`: inside its window
// rectangle the source pixel that covers it, everywhere else untouched. The covering source
// pixel is found from the layout independently: whole-number scales as blocks, other sizes by
// the proportion that the pixel's left/top edge lies at.
void ExpectPresented(const TSurface& surface, const TPresentLayout& layout, const TRect& part,
                     const TWindowPixels& out, const TRect& reported) {
    const TRect& t = layout.Target;
    // The source pixel s whose share [s*t/n, (s+1)*t/n) holds window pixel d, along one axis.
    const auto coveringOf = [](int d, int n, int targetSize) {
        int covering = -1;
        for (int s = 0; s < n; ++s)
            if (int64_t(s) * targetSize <= int64_t(d) * n &&
                int64_t(d) * n < int64_t(s + 1) * targetSize)
                covering = s;
        return covering;
    };
    std::vector<int> columnSource(static_cast<size_t>(out.Width)),
        rowSource(static_cast<size_t>(out.Height));
    for (int x = 0; x < out.Width; ++x)
        columnSource[static_cast<size_t>(x)] =
            coveringOf(x - t.Left, layout.SourceWidth, t.Width());
    for (int y = 0; y < out.Height; ++y)
        rowSource[static_cast<size_t>(y)] = coveringOf(y - t.Top, layout.SourceHeight, t.Height());
    TRect expected{layout.WindowWidth, layout.WindowHeight, 0, 0};
    for (int y = 0; y < out.Height; ++y) {
        for (int x = 0; x < out.Width; ++x) {
            const bool inPicture = PtInRect(t, TPoint{x, y});
            int sx = -1, sy = -1;
            if (inPicture) {
                sx = columnSource[static_cast<size_t>(x)];
                sy = rowSource[static_cast<size_t>(y)];
            }
            const bool shown = inPicture && PtInRect(part, TPoint{sx, sy});
            if (shown) {
                expected = TRect{std::min(expected.Left, x), std::min(expected.Top, y),
                                 std::max(expected.Right, x + 1), std::max(expected.Bottom, y + 1)};
                ASSERT_EQ(out.At(x, y), ReferencePixel(surface.Pixel(sx, sy), out.Format))
                    << "window pixel " << x << "," << y;
                // The mouse over this pixel points at the pixel shown there.
                ASSERT_EQ(WindowToSource(layout, TPoint{x, y}), (TPoint{sx, sy}));
            } else {
                ASSERT_EQ(out.At(x, y), out.UntouchedValue()) << "window pixel " << x << "," << y;
            }
        }
    }
    if (expected.Right == 0) expected = TRect{};
    EXPECT_EQ(reported, expected);
}

struct TScaleCase {
    const char* Name;
    int SourceWidth, SourceHeight;
    bool FullScreen;
    int Scale; // window scale; unused in full screen
    int WindowWidth, WindowHeight;
};

const TScaleCase ScaleCases[] = {
    {"window 1:1 with a border below", 7, 5, false, 1, 7, 8},
    {"window scale 2", 7, 5, false, 2, 14, 16},
    {"window scale 3", 7, 5, false, 3, 21, 15},
    {"window scale 4, odd sizes", 5, 3, false, 4, 20, 13},
    {"window scale 5", 9, 4, false, 5, 45, 20},
    {"window scale 6", 6, 3, false, 6, 36, 18},
    {"window smaller than the picture: clipped", 7, 5, false, 3, 16, 11},
    {"full screen, whole scale 2 with borders", 8, 6, true, 0, 19, 15},
    {"full screen, whole scale 3", 8, 6, true, 0, 25, 21},
    {"full screen, aspect fit, wide", 8, 6, true, 0, 13, 9},
    {"full screen, aspect fit, tall", 8, 6, true, 0, 10, 13},
    {"full screen, aspect fit, odd", 7, 5, true, 0, 11, 12},
    // Large enough to go past the cache (the window rows of odd lengths and, with the padded
    // pitch, on every alignment).
    {"window 1:1, streamed", 257, 131, false, 1, 259, 133},
    {"window scale 3, streamed", 87, 43, false, 3, 263, 131},
    {"full screen, whole scale 2 with borders, streamed", 130, 70, true, 0, 263, 145},
    {"full screen, aspect fit, streamed", 200, 150, true, 0, 261, 190},
};

TPresentLayout LayoutOf(const TScaleCase& c) {
    return c.FullScreen
               ? FullScreenLayout(c.SourceWidth, c.SourceHeight, c.WindowWidth, c.WindowHeight)
               : WindowLayout(c.SourceWidth, c.SourceHeight, c.Scale, c.WindowWidth,
                              c.WindowHeight);
}

} // namespace

TEST(Presentation, ConversionMatchesRoundedChannels) {
    for (const TWindowFormat& f : Formats) {
        if (f.BytesPerPixel != 4) continue;
        for (uint32_t p = 0; p <= 0xFFFF; ++p)
            ASSERT_EQ(RGB565ToWindow32(static_cast<uint16_t>(p), f),
                      Reference32(static_cast<uint16_t>(p), f))
                << p;
    }
}

TEST(Presentation, EveryScaleAndFormatMatchesTheReference) {
    AtEveryVectorLevel([] {
        for (const TScaleCase& c : ScaleCases) {
            for (const TWindowFormat& f : Formats) {
                SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(f.BytesPerPixel) +
                             " bytes");
                const TSurface surface = Numbered(c.SourceWidth, c.SourceHeight);
                const TPresentLayout layout = LayoutOf(c);
                // The whole picture, an inner part, a single pixel at the far corner, a part
                // sticking out of the surface.
                const TRect parts[] = {
                    TRect{0, 0, c.SourceWidth, c.SourceHeight},
                    TRect{1, 1, c.SourceWidth - 1, c.SourceHeight - 1},
                    TRect{c.SourceWidth - 1, c.SourceHeight - 1, c.SourceWidth, c.SourceHeight},
                    TRect{-3, 2, c.SourceWidth + 4, c.SourceHeight + 9},
                };
                for (const TRect& part : parts) {
                    TWindowPixels out(c.WindowWidth, c.WindowHeight, f);
                    const TRect reported =
                        PresentRect(surface, layout, part, out.Bytes.data(), out.Pitch, f);
                    ExpectPresented(surface, layout, part, out, reported);
                }
            }
        }
    });
}

TEST(Presentation, BordersAreBlackAndLeaveThePicture) {
    for (const TScaleCase& c : ScaleCases) {
        for (const TWindowFormat& f : Formats) {
            SCOPED_TRACE(c.Name);
            const TPresentLayout layout = LayoutOf(c);
            TWindowPixels out(c.WindowWidth, c.WindowHeight, f);
            PaintBorders(layout, out.Bytes.data(), out.Pitch, f);
            for (int y = 0; y < c.WindowHeight; ++y)
                for (int x = 0; x < c.WindowWidth; ++x)
                    ASSERT_EQ(out.At(x, y), PtInRect(layout.Target, TPoint{x, y})
                                                ? out.UntouchedValue()
                                                : ReferencePixel(0, f))
                        << x << "," << y;
        }
    }
}

TEST(Presentation, FullScreenTakesTheLargestWholeScaleElseKeepsTheAspect) {
    struct {
        int Width, Height;
        TRect Target;
    } const cases[] = {
        {1920, 1080, Bounds(320, 60, 1280, 960)},   // 2
        {2560, 1440, Bounds(320, 0, 1920, 1440)},   // 3, exactly as tall
        {3840, 2160, Bounds(640, 120, 2560, 1920)}, // 4
        {1280, 960, Bounds(0, 0, 1280, 960)},       // 2, no border
        {1024, 768, Bounds(0, 0, 1024, 768)},       // not even 2: aspect 4:3 fills it
        {1366, 768, Bounds(171, 0, 1024, 768)},     // aspect, pillars
        {800, 1280, Bounds(0, 340, 800, 600)},      // aspect, bars above and below
        {640, 480, Bounds(0, 0, 640, 480)},         // 1:1
        {600, 400, Bounds(33, 0, 533, 400)},        // smaller than the picture
    };
    for (const auto& c : cases) {
        const TPresentLayout layout = FullScreenLayout(640, 480, c.Width, c.Height);
        EXPECT_EQ(layout.Target, c.Target) << c.Width << "x" << c.Height;
    }
}

TEST(Presentation, LargestFittingScale) {
    struct {
        int AreaWidth, AreaHeight, Scale;
    } const cases[] = {
        {640, 488, 1},   {639, 488, 0},   {1280, 975, 1}, {1280, 976, 2}, {1920, 1040, 2},
        {2560, 1400, 2}, {3840, 2112, 4}, {0, 0, 0},      {-5, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LargestFittingScale(640, 488, c.AreaWidth, c.AreaHeight), c.Scale)
            << c.AreaWidth << "x" << c.AreaHeight;
}

TEST(Presentation, MouseMapsThroughScaleAndBorders) {
    const TPresentLayout scaled3 = WindowLayout(640, 481, 3, 1920, 1464);
    const TPresentLayout full2 = FullScreenLayout(640, 480, 1920, 1080);
    const TPresentLayout aspect = FullScreenLayout(640, 480, 1366, 768);
    struct {
        const TPresentLayout* Layout;
        TPoint Window, Surface;
    } const cases[] = {
        {&scaled3, {0, 0}, {0, 0}},         {&scaled3, {2, 2}, {0, 0}},
        {&scaled3, {3, 5}, {1, 1}},         {&scaled3, {1919, 1442}, {639, 480}},
        {&full2, {320, 60}, {0, 0}},        {&full2, {319, 59}, {-1, -1}},
        {&full2, {1599, 1019}, {639, 479}}, {&full2, {1600, 1020}, {640, 480}},
        {&full2, {960, 540}, {320, 240}},   {&aspect, {170, 0}, {-1, 0}},
        {&aspect, {171, 767}, {0, 479}},    {&aspect, {1194, 0}, {639, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowToSource(*c.Layout, c.Window), c.Surface)
            << c.Window.X << "," << c.Window.Y;
}

TEST(Presentation, HistoryReportsOnlyWhatChanged) {
    TSurface surface(9, 6);
    TFrameHistory history;
    EXPECT_EQ(history.Changes(surface, 9, 6), (std::vector<TRect>{{0, 0, 9, 6}}));
    EXPECT_TRUE(history.Changes(surface, 9, 6).empty()) << "an unchanged frame";

    surface.SetPixel(4, 2, 0x1234);
    EXPECT_EQ(history.Changes(surface, 9, 6), (std::vector<TRect>{{4, 2, 5, 3}}))
        << "one pixel: its row only";
    EXPECT_TRUE(history.Changes(surface, 9, 6).empty());

    // Changes in neighbouring rows make one rectangle as wide as all of them; a gap of an
    // unchanged row starts another.
    surface.SetPixel(1, 0, 1);
    surface.SetPixel(7, 1, 1);
    surface.SetPixel(0, 4, 1);
    surface.SetPixel(8, 5, 1);
    EXPECT_EQ(history.Changes(surface, 9, 6), (std::vector<TRect>{{1, 0, 8, 2}, {0, 4, 9, 6}}));

    // Outside the shown part nothing counts.
    surface.SetPixel(8, 0, 7);
    EXPECT_TRUE(history.Changes(surface, 8, 6).size() == 1) << "a new size: the whole picture";
    surface.SetPixel(8, 1, 7);
    EXPECT_TRUE(history.Changes(surface, 8, 6).empty());

    history.Forget();
    EXPECT_EQ(history.Changes(surface, 8, 6), (std::vector<TRect>{{0, 0, 8, 6}}));
}
