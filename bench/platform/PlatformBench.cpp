// The drawing loops against SDL's own blitters on the same RGB565 pixels. Prints ours/SDL.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/Canvas.h"
#include "platform/DIB.h"
#include "platform/Picture.h"
#include "platform/Presentation.h"

namespace {

// Times the project's drawing, filling and presenting code on shared RGB565 pixels, mostly beside
// an SDL or plain-loop counterpart doing the same job. The benchmarks draw on one lazily built
// fixture, whose pictures SDL sees through wrapper surfaces over the same memory, so what one
// benchmark leaves on the screen or in a transparency flag is there for the next. The window-copy
// benchmarks hand their output to a second thread between timed passes. The reporter collects
// times by benchmark name while the runs go on, and main afterwards divides paired times, so
// registered names and the names in its table must agree.
constexpr uint16_t Key = 0xF81F;

struct TFixture {
    // The extra column and row count in the clipping: a 64 x 64 sprite at 577, 417 ends exactly at
    // 641, 481 and is drawn whole.
    TSurface Screen{641, 481};
    TPictureItem Sprite; // 64 x 64, a third of it transparent
    TPictureItem Panel;  // 160 x 120, stretched over larger rectangles
    TPictureItem Tile;   // 64 x 64, opaque: a map tile
    SDL_Surface* SdlScreen = nullptr;
    SDL_Surface* SdlSprite = nullptr;
    SDL_Surface* SdlPanel = nullptr;
    SDL_Surface* SdlTile = nullptr;

    TFixture() {
        Sprite.Picture.SetSize(64, 64);
        // The test comes down to x % 3 == 0, as 7x leaves the same remainder as x and 3y leaves
        // none, so columns 0, 3, 6 and so on are transparent. No opaque pixel can equal Key by
        // chance: the largest is 62 * 1000 + 63 = 62063, below Key's 63519.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                Sprite.Picture.SetPixel(
                    x, y, (x * 7 + y * 3) % 3 == 0 ? Key : static_cast<uint16_t>(x * 1000 + y));
        Sprite.Transparent = true;
        // The same colour as Key: full red and blue with no green packs to 0xF81F in RGB565. The
        // two must change together, or the two sides would skip different pixels.
        Sprite.TransparentColor = RGB(255, 0, 255);
        Panel.Picture.SetSize(160, 120);
        // The width of 160 is a multiple of 5, so the keyed pixels line up as one-pixel vertical
        // stripes, 32 to a row.
        for (size_t i = 0; i < Panel.Picture.Pixels().size(); ++i)
            Panel.Picture.Pixels()[i] = i % 5 == 0 ? Key : static_cast<uint16_t>(i * 37);
        Panel.Transparent = false;
        Panel.TransparentColor = RGB(255, 0, 255);
        Tile.Picture.SetSize(64, 64);
        // The multiplication comes before the shift, so a pixel takes bits 16 to 31 of the
        // product, which scatters neighbouring values.
        for (size_t i = 0; i < Tile.Picture.Pixels().size(); ++i)
            Tile.Picture.Pixels()[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        Tile.Transparent = false;
        // Wrapping comes after the sizes are set, because the SDL surfaces keep raw pointers into
        // these pixel buffers. Resizing a picture later could leave its SDL surface pointing at
        // released memory.
        SdlScreen = Wrap(Screen);
        SdlSprite = Wrap(Sprite.Picture);
        SdlPanel = Wrap(Panel.Picture);
        SdlTile = Wrap(Tile.Picture);
        // The sprite's key stays on for good. The panel is used both with and without a key, so
        // its benchmarks switch that themselves.
        SDL_SetColorKey(SdlSprite, SDL_TRUE, Key);
    }
    // SDL does not own pixels it was given, so this releases only the surface headers. The pixel
    // buffers go afterwards, when the members are destroyed.
    ~TFixture() {
        SDL_FreeSurface(SdlScreen);
        SDL_FreeSurface(SdlSprite);
        SDL_FreeSurface(SdlPanel);
        SDL_FreeSurface(SdlTile);
    }
    // Passes width * 2 bytes as the pitch, which holds only while rows lie one after another
    // without padding.
    static SDL_Surface* Wrap(TSurface& s) {
        return SDL_CreateRGBSurfaceWithFormatFrom(s.Pixels().data(), s.Width(), s.Height(), 16,
                                                  s.Width() * 2, SDL_PIXELFORMAT_RGB565);
    }
};

// Built on the first call rather than at program start, then shared until exit. A benchmark that
// changes a flag here must put it back or set it before its own loop.
TFixture& Fixture() {
    static TFixture f;
    return f;
}

// Sprite places over the whole screen, a few of them cut by the edges.
constexpr SDL_Point Places[] = {
    {0, 0},     {100, 50},  {200, 100}, {300, 150}, {400, 200}, {500, 250}, {577, 417}, {-20, 30},
    {600, 460}, {320, -30}, {50, 300},  {250, 350}, {450, 400}, {150, 200}, {350, 10},  {10, 440}};

void Ours_KeyedDraw(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        // Of the sixteen places four cross an edge: one on the left, one at the top, one at the
        // bottom and one at the lower right corner.
        for (SDL_Point p : Places)
            f.Sprite.Draw(f.Screen, p.x, p.y, 0);
        // Makes the compiler treat the pixels as read by someone, so the drawing cannot be dropped
        // or moved out of the pass.
        benchmark::ClobberMemory();
    }
}

void SDL_KeyedDraw(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        for (SDL_Point p : Places) {
            // Made anew for each blit because SDL_BlitSurface writes the clipped rectangle back
            // into it.
            SDL_Rect dest{p.x, p.y, 64, 64};
            SDL_BlitSurface(f.SdlSprite, nullptr, f.SdlScreen, &dest);
        }
        benchmark::ClobberMemory();
    }
}

// A mission's map: opaque tiles over the whole screen, moved off the tile grid as by walking,
// the outer ones cut by the edges.
template <typename DrawTile> void DrawMap(DrawTile draw) {
    // Makes 120 calls, with x from -87 to 617 and y from -105 to 471. The first column ends at x =
    // -23 and the first row at y = -41, wholly outside, so 99 tiles touch the screen and the
    // others measure early rejection.
    for (int i = -1; i <= 10; ++i)
        for (int j = -1; j <= 8; ++j)
            draw(i * 64 - 23, j * 64 - 41);
}

void Ours_TileDraw(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        DrawMap([&](int x, int y) { f.Tile.Draw(f.Screen, x, y, 0); });
        benchmark::ClobberMemory();
    }
}

void SDL_TileDraw(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        DrawMap([&](int x, int y) {
            SDL_Rect dest{x, y, 64, 64};
            SDL_BlitSurface(f.SdlTile, nullptr, f.SdlScreen, &dest);
        });
        benchmark::ClobberMemory();
    }
}

constexpr SDL_Rect StretchRects[] = {
    {0, 0, 640, 480}, {30, 50, 580, 350}, {150, 200, 340, 80}, {-40, 300, 300, 260}};

void Ours_Stretch(benchmark::State& state) {
    TFixture& f = Fixture();
    f.Panel.Transparent = false;
    for (auto _ : state) {
        // The same four sizes come back in each pass, so a scaled copy kept from an earlier pass
        // can serve again. The last rectangle is cut at the left and the bottom.
        for (const SDL_Rect& r : StretchRects)
            f.Panel.StretchDraw(f.Screen, Bounds(r.x, r.y, r.w, r.h), 0);
        benchmark::ClobberMemory();
    }
}

// The same stretches to sizes never drawn before: the scaling itself, without the kept copies.
void Ours_StretchNewSize(benchmark::State& state) {
    TFixture& f = Fixture();
    f.Panel.Transparent = false;
    int grow = 0;
    for (auto _ : state) {
        // Sizes shrink by 1 up to 63 pixels and then by 0, giving 256 different sizes before one
        // repeats. The lowest rectangle goes from 80 down to 17 rows, so no size reaches zero; a
        // larger cycle must keep that.
        grow = (grow + 1) % 64;
        for (const SDL_Rect& r : StretchRects)
            f.Panel.StretchDraw(f.Screen, Bounds(r.x, r.y, r.w - grow, r.h - grow), 0);
        benchmark::ClobberMemory();
    }
}

void SDL_Stretch(benchmark::State& state) {
    TFixture& f = Fixture();
    SDL_SetColorKey(f.SdlPanel, SDL_FALSE, 0);
    for (auto _ : state) {
        // Taken by value, since SDL_BlitScaled writes the clipped rectangle back and the table is
        // constant.
        for (SDL_Rect r : StretchRects)
            SDL_BlitScaled(f.SdlPanel, nullptr, f.SdlScreen, &r);
        benchmark::ClobberMemory();
    }
}

void Ours_KeyedStretch(benchmark::State& state) {
    TFixture& f = Fixture();
    f.Panel.Transparent = true;
    for (auto _ : state) {
        for (const SDL_Rect& r : StretchRects)
            f.Panel.StretchDraw(f.Screen, Bounds(r.x, r.y, r.w, r.h), 0);
        benchmark::ClobberMemory();
    }
    // The panel is shared, so the flag returns to the opaque state the fixture gave it.
    f.Panel.Transparent = false;
}

void SDL_KeyedStretch(benchmark::State& state) {
    TFixture& f = Fixture();
    SDL_SetColorKey(f.SdlPanel, SDL_TRUE, Key);
    for (auto _ : state) {
        for (SDL_Rect r : StretchRects)
            SDL_BlitScaled(f.SdlPanel, nullptr, f.SdlScreen, &r);
        benchmark::ClobberMemory();
    }
    SDL_SetColorKey(f.SdlPanel, SDL_FALSE, 0);
}

// The full-screen background snapshot, restored every frame.
void Ours_SnapshotDraw(benchmark::State& state) {
    TFixture& f = Fixture();
    TDIB snapshot;
    snapshot.SetSize(640, 480);
    // Copies whatever is on the shared screen at this moment, before timing starts, so the picture
    // depends on which benchmarks ran earlier.
    TCanvas(f.Screen).CopyRectTo(snapshot, ScreenRect, ScreenRect);
    // The argument picks the variant: 0 restores the snapshot as opaque, 1 with the key colour
    // skipped.
    snapshot.Transparent = state.range(0) != 0;
    snapshot.TransparentColor = RGB(255, 0, 255);
    for (auto _ : state) {
        snapshot.DrawOn(f.Screen, 0, 0);
        benchmark::ClobberMemory();
    }
}

// A page of table text: twenty lines, already rendered once.
void Ours_TextPage(benchmark::State& state) {
    TFixture& f = Fixture();
    TCanvas canvas(f.Screen);
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 12;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = RGB(255, 255, 0);
    // The text below is split into adjacent literals on purpose: a hex escape takes in all hex
    // digits after it, so a following b or a would become part of the escape.
    canvas.TransparentBackground = true;
    const std::string line = "P\xF8\xED"
                             "b\xEBh le\x9E"
                             "a na stole, za oknem se st\xE1\x9Ale sm\xEC";
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i)
            canvas.TextOut(40, 20 + 22 * i, line);
        benchmark::ClobberMemory();
    }
}

// Right and bottom edges are exclusive. The later rectangles lie inside the first, so some pixels
// are brightened two or three times in a pass.
constexpr TRect FillRects[] = {
    {0, 0, 640, 480}, {0, 0, 170, 480}, {470, 0, 640, 480}, {30, 250, 223, 450}};

void Ours_AdditiveFill(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        for (const TRect& r : FillRects)
            f.Screen.FillRectAdd(r, RGB(0, 55, 55));
        benchmark::ClobberMemory();
    }
}

// The plain way: take each pixel apart, add, clamp, put it together.
void Loop_AdditiveFill(benchmark::State& state) {
    TFixture& f = Fixture();
    // The colour 0, 55, 55 cut to 5, 6 and 5 bits: red 0, green 13, blue 6. The screen is not
    // reset between passes, so green and blue soon stay at their limits, but the loop does the
    // same arithmetic either way.
    const int ar = 0 >> 3, ag = 55 >> 2, ab = 55 >> 3;
    for (auto _ : state) {
        for (const TRect& r : FillRects)
            for (int y = r.Top; y < r.Bottom; ++y) {
                uint16_t* row = f.Screen.Row(y);
                for (int x = r.Left; x < r.Right; ++x) {
                    // For example 0x8410 holds red 16, green 32, blue 16; adding gives 16, 45, 22,
                    // packed as 0x85B6. Without the clamps a green of 55 + 13 = 68 would spill
                    // into the red bits.
                    const uint16_t p = row[x];
                    const int red = std::min(31, (p >> 11) + ar);
                    const int green = std::min(63, ((p >> 5) & 63) + ag);
                    const int blue = std::min(31, (p & 31) + ab);
                    row[x] = static_cast<uint16_t>((red << 11) | (green << 5) | blue);
                }
            }
        benchmark::ClobberMemory();
    }
}

// SDL's additive blend of a solid colour, for reference.
void SDL_AdditiveFill(benchmark::State& state) {
    TFixture& f = Fixture();
    SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
    SDL_FillRect(solid, nullptr, SDL_MapRGB(solid->format, 0, 55, 55));
    SDL_SetSurfaceBlendMode(solid, SDL_BLENDMODE_ADD);
    for (auto _ : state) {
        for (const TRect& r : FillRects) {
            // The source always starts at 0, 0, as the surface is one colour and as large as the
            // largest rectangle.
            SDL_Rect src{0, 0, r.Width(), r.Height()}, dest{r.Left, r.Top, r.Width(), r.Height()};
            SDL_BlitSurface(solid, &src, f.SdlScreen, &dest);
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(solid);
}

// Reads the window's pixels on another core after each frame, as the X server does with a
// real window's: the next frame then writes over lines held in another core's cache, not
// lines it wrote itself a moment ago.
class TWindowReader {
public:
    // Keeps only a reference, so the vector must outlive the reader and not be resized meanwhile.
    // The thread starts in the body, once the counters and the stop flag it reads are initialised.
    explicit TWindowReader(const std::vector<uint32_t>& window) : FWindow(window) {
        FThread = std::thread([this] {
            for (int done = 0;; ++done) {
                // Waits until a request beyond the frames already read appears. The acquire pairs
                // with the release in Read, so the pixels written before the request are visible
                // here.
                while (FRequested.load(std::memory_order_acquire) == done)
                    std::this_thread::yield();
                if (FStop.load()) return;
                uint32_t sum = 0;
                for (uint32_t p : FWindow)
                    sum += p;
                benchmark::DoNotOptimize(sum);
                FDone.store(done + 1, std::memory_order_release);
            }
        });
    }
    ~TWindowReader() {
        // The flag must be set before the counter is raised: the raise wakes the thread, which
        // then looks at the flag and leaves without another sweep. The other way round it could
        // miss the flag, wait again and block the join.
        FStop = true;
        FRequested.fetch_add(1, std::memory_order_release);
        FThread.join();
    }
    // Returns only after the sweep is finished, so the caller may write to the window again
    // without a race. For one calling thread only: the wait is for an exact number, which a second
    // caller's request could carry past.
    void Read() {
        const int n = FRequested.fetch_add(1, std::memory_order_release) + 1;
        while (FDone.load(std::memory_order_acquire) != n)
            std::this_thread::yield();
    }

private:
    const std::vector<uint32_t>& FWindow;
    std::atomic<int> FRequested{0}, FDone{0};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// A changed rectangle (the whole frame, or a part of odd width from an odd left edge) into a
// 24-bit window's pixels at a whole-number scale, read on another core after each frame.
void PresentInto(benchmark::State& state, const TRect& part) {
    TFixture& f = Fixture();
    const int scale = static_cast<int>(state.range(0));
    const TPresentLayout layout = WindowLayout(640, 481, scale, 640 * scale, 488 * scale);
    std::vector<uint32_t> window(static_cast<size_t>(layout.WindowWidth) * layout.WindowHeight);
    const TWindowFormat xrgb{4, 16, 8, 0, 0};
    // Declared after the window so that it is destroyed first, joining its thread while the pixels
    // still exist.
    TWindowReader reader(window);
    for (auto _ : state) {
        PresentRect(f.Screen, layout, part, window.data(), layout.WindowWidth * 4, xrgb);
        benchmark::ClobberMemory();
        // The sweep on the other core is there for its effect on the cache and must not count as
        // presenting time.
        state.PauseTiming();
        reader.Read();
        state.ResumeTiming();
    }
}
void Ours_PresentFrame(benchmark::State& state) {
    PresentInto(state, TRect{0, 0, 640, 481});
}
void Ours_PresentPart(benchmark::State& state) {
    PresentInto(state, TRect{3, 20, 600, 460});
}

// The scaled floor's work: an already converted and scaled frame copied row by row into the
// window, read on another core after each frame, as Ours_PresentFrame's is.
void Floor_CopyFrame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    // At scale 3 this is 1443 rows of 1920 pixels, copied into a window 1464 rows high; the last
    // 21 rows stay untouched.
    const size_t width = 640 * static_cast<size_t>(scale),
                 height = 481 * static_cast<size_t>(scale);
    std::vector<uint32_t> scaled(width * height), window(width * 488 * scale);
    for (size_t i = 0; i < scaled.size(); ++i)
        scaled[i] = static_cast<uint32_t>(i * 2654435761u);
    TWindowReader reader(window);
    for (auto _ : state) {
        for (size_t y = 0; y < height; ++y)
            std::memcpy(window.data() + y * width, scaled.data() + y * width, width * 4);
        benchmark::ClobberMemory();
        state.PauseTiming();
        reader.Read();
        state.ResumeTiming();
    }
}

// SDL's converter on the same frame, at scale 1.
void SDL_PresentFrame(benchmark::State& state) {
    TFixture& f = Fixture();
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 640, 488, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Rect picture{0, 0, 640, 481};
    for (auto _ : state) {
        // A fresh copy for each blit, as SDL writes the clipped rectangle back; the source
        // rectangle leaves out the screen's 641st column.
        SDL_Rect at = picture;
        SDL_BlitSurface(f.SdlScreen, &picture, window, &at);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(window);
}

BENCHMARK(Ours_KeyedDraw);
BENCHMARK(SDL_KeyedDraw);
BENCHMARK(Ours_TileDraw);
BENCHMARK(SDL_TileDraw);
BENCHMARK(Ours_Stretch);
BENCHMARK(Ours_StretchNewSize);
BENCHMARK(SDL_Stretch);
BENCHMARK(Ours_KeyedStretch);
BENCHMARK(SDL_KeyedStretch);
BENCHMARK(Ours_AdditiveFill);
BENCHMARK(Loop_AdditiveFill);
BENCHMARK(SDL_AdditiveFill);
BENCHMARK(Ours_SnapshotDraw)->Arg(0)->Arg(1);
BENCHMARK(Ours_TextPage);
BENCHMARK(Ours_PresentFrame)->Arg(1)->Arg(3);
BENCHMARK(Ours_PresentPart)->Arg(1)->Arg(3);
// The function does not read its argument. It only gives the run the name SDL_PresentFrame/1,
// which main looks up.
BENCHMARK(SDL_PresentFrame)->Arg(1);
BENCHMARK(Floor_CopyFrame)->Arg(1)->Arg(3);

// Keeps each run's time per iteration, so that the pairs can be printed as ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    // Called as results arrive. Aggregates such as means are passed over, and a repeated run
    // overwrites the earlier time under the same name. Times are in the run's own unit, so paired
    // benchmarks must be registered with the same one.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* Label;
        const char* Ours;
        const char* Theirs;
    } pairs[] = {
        {"colour-keyed pattern draw / SDL_BlitSurface (colour key)", "Ours_KeyedDraw",
         "SDL_KeyedDraw"},
        {"map tiles / SDL_BlitSurface", "Ours_TileDraw", "SDL_TileDraw"},
        {"stretch draw / SDL_BlitScaled", "Ours_Stretch", "SDL_Stretch"},
        {"stretch draw to a new size / SDL_BlitScaled", "Ours_StretchNewSize", "SDL_Stretch"},
        {"colour-keyed stretch draw / SDL_BlitScaled (colour key)", "Ours_KeyedStretch",
         "SDL_KeyedStretch"},
        {"additive fill / per-pixel loop", "Ours_AdditiveFill", "Loop_AdditiveFill"},
        {"additive fill / SDL_BlitSurface (additive blend)", "Ours_AdditiveFill",
         "SDL_AdditiveFill"},
        {"present at scale 1 / SDL_BlitSurface (to 32 bits)", "Ours_PresentFrame/1",
         "SDL_PresentFrame/1"},
        {"present at scale 3 / copy of the scaled frame", "Ours_PresentFrame/3",
         "Floor_CopyFrame/3"},
    };
    std::printf("\nRatios ours/SDL (at most 1.0 is the target):\n");
    for (const auto& p : pairs) {
        // A benchmark left out by a command-line filter, or renamed without changing the table, is
        // not found and its line is silently skipped. With 50 for ours and 100 for theirs the line
        // shows 0.500.
        const auto ours = reporter.Times.find(p.Ours), theirs = reporter.Times.find(p.Theirs);
        if (ours != reporter.Times.end() && theirs != reporter.Times.end() && theirs->second > 0)
            std::printf("  %-58s %.3f\n", p.Label, ours->second / theirs->second);
    }
    benchmark::Shutdown();
    return 0;
}
