// The display with a real (off-screen) window: what reaches the window's pixels, and when.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/Form.h"
#include "platform/GraphicsProbe.h"
#include "platform/Picture.h"
#include "platform/Presentation.h"

namespace {

// SDL's off-screen video driver: windows with pixels in memory, no display needed.
class TOffScreen : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Application::Initialize(false);
    }
    void TearDown() override { Application::Finalize(); }
};
const auto* const OffScreen = ::testing::AddGlobalTestEnvironment(new TOffScreen);

constexpr int ClientWidth = 640, ClientHeight = 488;

// The window's pixel at (x, y) as an RGB565 value, for comparing with the back surface.
uint16_t WindowPixel(void* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(static_cast<SDL_Window*>(window));
    Uint32 pixel = 0;
    std::memcpy(&pixel, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

} // namespace

TEST(Window, PresentsOnlyWhatChanged) {
    if (Application::Headless()) GTEST_SKIP() << "no off-screen video driver";
    TDXForm form("Test", ClientWidth, ClientHeight, 0, 2);
    TDXDraw draw(&form, 641, 481);
    draw.Options &= ~doHardware;
    draw.Initialize();
    ASSERT_FALSE(draw.Accelerated());
    EXPECT_EQ(draw.PresentCount(), 1u) << "presented once initialized";
    EXPECT_EQ(draw.LastPresented(), (std::vector<TRect>{{0, 0, 1280, 976}}));

    draw.Flip();
    draw.Flip();
    EXPECT_EQ(draw.PresentCount(), 1u) << "an unchanged frame presents nothing";

    draw.Surface.SetPixel(10, 20, 0xF81F);
    draw.Flip();
    EXPECT_EQ(draw.PresentCount(), 2u);
    EXPECT_EQ(draw.LastPresented(), (std::vector<TRect>{Bounds(20, 40, 2, 2)}))
        << "one pixel: its scaled block in its row only";
    for (const auto& [x, y] : {std::pair{20, 40}, {21, 41}})
        EXPECT_EQ(WindowPixel(form.Handle(), x, y), 0xF81F);
    EXPECT_EQ(WindowPixel(form.Handle(), 22, 40), 0);

    // Drawing the same picture again is no change.
    draw.Surface.SetPixel(10, 20, 0xF81F);
    draw.Flip();
    EXPECT_EQ(draw.PresentCount(), 2u);

    draw.Repaint();
    EXPECT_EQ(draw.PresentCount(), 3u) << "a repaint presents the whole window";
    EXPECT_EQ(draw.LastPresented(), (std::vector<TRect>{{0, 0, 1280, 976}}));
    EXPECT_EQ(draw.FlipCount(), 4u);
}

TEST(Window, ScaledPictureAndMouseMatchTheBackSurface) {
    if (Application::Headless()) GTEST_SKIP() << "no off-screen video driver";
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        TDXForm form("Test", ClientWidth, ClientHeight, 0, scale);
        EXPECT_EQ(form.Scale(), scale);
        TDXDraw draw(&form, 641, 481);
        draw.Options &= ~doHardware;
        for (int y = 0; y < 481; ++y)
            for (int x = 0; x < 641; ++x)
                draw.Surface.SetPixel(x, y, static_cast<uint16_t>(x * 37 + y * 101));
        draw.Initialize();
        SDL_Surface* window = SDL_GetWindowSurface(static_cast<SDL_Window*>(form.Handle()));
        ASSERT_EQ(window->w, ClientWidth * scale);
        ASSERT_EQ(window->h, ClientHeight * scale);
        for (int y = 0; y < window->h; y += 7) {
            for (int x = 0; x < window->w; x += 5) {
                const TPoint at = draw.WindowToSurface(TPoint{x, y});
                ASSERT_EQ(at, (TPoint{x / scale, y / scale}));
                // Below the picture's 481 rows the window is black.
                const uint16_t expected = at.Y < 481 ? draw.Surface.Pixel(at.X, at.Y) : 0;
                ASSERT_EQ(WindowPixel(form.Handle(), x, y), expected) << x << "," << y;
            }
        }
    }
}

// Frames drawn only where they changed: after each, the window shows the back surface.
TEST(Window, FramesDrawnOnlyWhereTheyChangedReachTheWindow) {
    if (Application::Headless()) GTEST_SKIP() << "no off-screen video driver";
    TDXForm form("Test", ClientWidth, ClientHeight, 0);
    TDXDraw draw(&form, 641, 481);
    draw.Options &= ~doHardware;
    draw.Initialize();
    TPictureItem background, sprite;
    background.Transparent = false;
    background.Picture.SetSize(641, 481);
    for (int y = 0; y < 481; ++y)
        for (int x = 0; x < 641; ++x)
            background.Picture.SetPixel(x, y, static_cast<uint16_t>(x * 37 + y * 101));
    sprite.Picture.SetSize(16, 16);
    for (int i = 0; i < 16 * 16; ++i)
        sprite.Picture.Pixels()[i] = static_cast<uint16_t>(i % 5 == 0 ? 0 : 0xF800 + i);
    // The same frames drawn plainly, since reading the back surface between frames would have
    // the next one drawn whole.
    TSurface plain(641, 481);
    int partial = 0;
    for (int frame = 0; frame < 12; ++frame) {
        for (TSurface* surface : {&draw.Surface, &plain}) {
            background.Draw(*surface, 0, 0, 0);
            sprite.Draw(*surface, 10 + 23 * frame, 20 + 9 * frame, 0);
            surface->FillRect(Bounds(600 - 11 * frame, 400, 12, 12), RGB(0, 255, 0));
        }
        draw.Flip();
        int64_t presented = 0;
        for (const TRect& r : draw.LastPresented())
            presented += int64_t{r.Width()} * r.Height();
        if (frame > 1 && presented < 640 * 480 / 8) ++partial;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(WindowPixel(form.Handle(), x, y), std::as_const(plain).Pixel(x, y))
                    << "frame " << frame << " at " << x << "," << y;
    }
    EXPECT_GT(partial, 8) << "frames presented only where they changed";
}

// A picture saved of the screen (the screenshot key) holds exactly the colours presented.
TEST(Window, SavedPicturesHoldTheColoursThatWerePresented) {
    if (Application::Headless()) GTEST_SKIP() << "no off-screen video driver";
    TDXForm form("Test", ClientWidth, ClientHeight, 0);
    TDXDraw draw(&form, 641, 481);
    draw.Options &= ~doHardware;
    // Every RGB565 value once.
    constexpr int Side = 256;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            draw.Surface.SetPixel(x, y, static_cast<uint16_t>(y * Side + x));
    draw.Initialize();
    const std::vector<uint8_t> saved = PresentedRgba(draw.Surface, Bounds(0, 0, Side, Side));
    ASSERT_EQ(saved.size(), size_t{Side} * Side * 4);
    SDL_Surface* window = SDL_GetWindowSurface(static_cast<SDL_Window*>(form.Handle()));
    ASSERT_EQ(window->format->BytesPerPixel, 4);
    int differing = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, static_cast<uint8_t*>(window->pixels) + y * window->pitch + x * 4,
                        4);
            Uint8 rgb[3];
            SDL_GetRGB(pixel, window->format, &rgb[0], &rgb[1], &rgb[2]);
            differing += !std::equal(rgb, rgb + 3, saved.begin() + (y * Side + x) * 4);
        }
    EXPECT_EQ(differing, 0);
}

// What a frame draws over the row below and the column right of the 640 x 480 picture (the
// pointer at the edge) is shown with that frame and gone from the next.
TEST(Window, TheEdgeBeyondThePictureStaysClean) {
    if (Application::Headless()) GTEST_SKIP() << "no off-screen video driver";
    TDXForm form("Test", ClientWidth, ClientHeight, 0);
    TDXDraw draw(&form, 641, 481);
    draw.Options &= ~doHardware;
    draw.Initialize();
    const TColor white = RGB(255, 255, 255);
    draw.Surface.FillRect(Bounds(620, 460, 21, 21), white);
    draw.Flip();
    EXPECT_EQ(WindowPixel(form.Handle(), 630, 480), 0xFFFF) << "shown with its frame";
    draw.Flip();
    for (int x = 0; x < 641; ++x)
        ASSERT_EQ(draw.Surface.Pixel(x, 480), 0) << x;
    for (int y = 0; y < 481; ++y)
        ASSERT_EQ(draw.Surface.Pixel(640, y), 0) << y;
    EXPECT_EQ(draw.Surface.Pixel(639, 479), 0xFFFF) << "the picture itself is kept";
    EXPECT_EQ(WindowPixel(form.Handle(), 639, 479), 0xFFFF);
    EXPECT_EQ(WindowPixel(form.Handle(), 630, 480), 0);
}

TEST(GraphicsProbe, SoftwareRasterisersByTheirGLRendererName) {
    struct {
        const char* Name;
        bool Software;
    } const cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicsProbe::IsSoftwareRasteriser(c.Name), c.Software) << c.Name;
}

// The off-screen driver has no GL at all: the probe's child names no renderer, and that answer
// keeps the display on the window's own pixels even though it may use the graphics card.
TEST(GraphicsProbe, NoGLAtAllSendsTheDisplayToTheSoftwarePath) {
    if (Application::Headless()) GTEST_SKIP() << "no off-screen video driver";
    // Started with the application; waited for with one generous limit.
    const Uint64 giveUp = SDL_GetTicks64() + 60000;
    while (GraphicsProbe::Answer() == GraphicsProbe::TAnswer::Pending && SDL_GetTicks64() < giveUp)
        SDL_Delay(10);
    ASSERT_EQ(GraphicsProbe::Answer(), GraphicsProbe::TAnswer::SoftwareOnly);
    TDXForm form("Test", ClientWidth, ClientHeight, 0);
    TDXDraw draw(&form, 641, 481);
    ASSERT_TRUE(draw.Options & doHardware);
    draw.Initialize();
    EXPECT_FALSE(draw.Accelerated());
    draw.Surface.SetPixel(0, 0, 0xF81F);
    draw.Flip();
    EXPECT_EQ(WindowPixel(form.Handle(), 0, 0), 0xF81F);
}
