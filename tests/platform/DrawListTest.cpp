// Frames drawn on a surface with a draw list, which skips what repeats, against the same frames
// drawn on a plain surface: after every frame both hold the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "TestSupport.h"
#include "platform/Canvas.h"
#include "platform/DIB.h"
#include "platform/Presentation.h"

namespace {

constexpr int Width = 64, Height = 48;

// The pictures one side draws from, so that each side can change or free its own.
struct TWorld {
    std::unique_ptr<TPictureItem> Background = std::make_unique<TPictureItem>(Striped(0x1000));
    TPictureItem Sprite = Striped(0x7000);
    TPictureItem Keyed;
    TDIB Strip;
    TDIB Frame;
    TDIB Snapshot;

    TWorld() {
        Sprite.Picture.SetSize(8, 8);
        for (int i = 0; i < 64; ++i)
            Sprite.Picture.Pixels()[i] = static_cast<uint16_t>(i % 3 == 0 ? 0 : 0x7000 + i);
        Sprite.Transparent = true;
        Keyed.Picture.SetSize(8, 8);
        for (int i = 0; i < 64; ++i)
            Keyed.Picture.Pixels()[i] = static_cast<uint16_t>(i % 3 == 0 ? 0x3000 : 0x7000 + i);
        Keyed.Transparent = false;
        Keyed.TransparentColor = RGB565ToColor(0x3000);
        Strip.SetSize(16, 4);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 4; ++y)
                Strip.SetPixel(x, y, static_cast<uint32_t>(x * 0x101010));
        Frame.SetSize(4, 4);
        Snapshot.SetSize(16, 16);
    }
    static TPictureItem Striped(uint16_t base) {
        TPictureItem p;
        p.Picture.SetSize(Width - 8, Height - 8);
        for (size_t i = 0; i < p.Picture.Pixels().size(); ++i)
            p.Picture.Pixels()[i] = static_cast<uint16_t>(base + i % 97);
        p.Transparent = false;
        return p;
    }
};

using TScript = std::function<void(TSurface&, TWorld&, int frame)>;

// Runs the script for some frames on both sides, as the display does: end the frame, compare
// with the last picture, start the next.
class TTwin {
public:
    uint64_t Run(const TScript& script, int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            script(FListed, FListedWorld, frame);
            script(FPlain, FPlainWorld, frame);
            const TFrameChanges& changes = FList.EndFrame();
            // Read only: a writable access counts as drawing outside the list.
            const TSurface& listed = FListed;
            if (changes.Known) {
                EXPECT_TRUE(ChangedOnlyWithin(listed, changes.Rects)) << "frame " << frame;
                EXPECT_TRUE(ApartFromEachOther(changes.Rects)) << "frame " << frame;
                int64_t area = 0;
                for (const TRect& r : changes.Rects)
                    area += int64_t{r.Width()} * r.Height();
                if (area > 0 && area * 2 < Width * Height) ++FPartial;
                // As the display does: the picture kept for comparing is then out of date.
                FHistory.Forget();
            }
            FList.StartFrame(changes.Known ? nullptr : &FHistory.Changes(listed, Width, Height));
            FPrevious = listed;
            EXPECT_TRUE(listed.Pixels() == std::as_const(FPlain).Pixels()) << "frame " << frame;
        }
        return FList.RepeatedFrames();
    }

    // Frames that changed and were drawn only where they changed, less than half the surface.
    int Partial() const { return FPartial; }

private:
    // No pixel in two of the rectangles: each is drawn once, and a blend drawn twice shows.
    static bool ApartFromEachOther(const std::vector<TRect>& rects) {
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (!IsRectEmpty(IntersectRect(rects[i], rects[j]))) return false;
        return true;
    }
    // Every pixel that differs from the last frame's lies in one of the rectangles.
    bool ChangedOnlyWithin(const TSurface& now, const std::vector<TRect>& rects) const {
        if (FPrevious.Empty()) return true;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (now.Pixel(x, y) != FPrevious.Pixel(x, y) &&
                    std::none_of(rects.begin(), rects.end(), [&](const TRect& r) {
                        return PtInRect(r, TPoint{x, y});
                    }))
                    return false;
        return true;
    }

    TSurface FListed{Width, Height}, FPlain{Width, Height}, FPrevious;
    TFrameHistory FHistory;
    int FPartial = 0;
    TDrawList FList{FListed};
    TWorld FListedWorld, FPlainWorld;
};

void Scene(TSurface& dest, TWorld& world) {
    world.Background->Draw(dest, 4, 4, 0);
    world.Sprite.Draw(dest, 10, 12, 0);
    TCanvas canvas(dest);
    canvas.TransparentBackground = true;
    canvas.Font.Color = RGB(255, 255, 0);
    canvas.TextOut(6, 20, "Abc");
}

} // namespace

TEST(DrawList, FramesDrawOnlyWhatChangedAndEveryPictureStaysTheSame) {
    struct {
        const char* Name;
        TScript Script;
        bool Repeats; // the frames settle into repeating ones
        bool Partial; // changing frames are drawn only where they change
    } const cases[] = {
        {"a still scene", [](TSurface& d, TWorld& w, int) { Scene(d, w); }, true, false},
        // The additive fill reads pixels no frame covers: they brighten until they saturate.
        {"an additive fill over what the frame does not draw",
         [](TSurface& d, TWorld& w, int) {
             Scene(d, w);
             d.FillRectAdd(Bounds(0, 0, 20, 20), RGB(40, 40, 40));
         },
         true, false},
        {"text over the last frame's text",
         [](TSurface& d, TWorld&, int) {
             TCanvas canvas(d);
             canvas.TransparentBackground = true;
             canvas.Font.Color = RGB(0, 0, 255);
             canvas.TextOut(0, 0, "Wg");
         },
         true, false},
        {"a source changed between frames",
         [](TSurface& d, TWorld& w, int frame) {
             if (frame % 4 == 3) w.Sprite.Picture.SetPixel(1, 1, static_cast<uint16_t>(frame));
             Scene(d, w);
         },
         true, false},
        {"a held source changed, then drawn again, in the frame",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             if (frame >= 6) w.Sprite.Picture.SetPixel(2, 2, static_cast<uint16_t>(frame));
             w.Sprite.Draw(d, 30, 30, 0);
         },
         true, false},
        {"a held source freed in the frame",
         [](TSurface& d, TWorld& w, int frame) {
             if (!w.Background) w.Background = std::make_unique<TPictureItem>(TWorld::Striped(9));
             Scene(d, w);
             if (frame == 7) {
                 w.Background.reset();
                 d.FillRect(Bounds(1, 1, 3, 3), RGB(0, 255, 0));
             }
         },
         true, false},
        {"the surface written directly",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             // Until frame 10 only: what the frames after it draw covers that pixel again.
             if (frame < 10) d.SetPixel(10, 10, 0xFFFF);
         },
         true, false},
        {"the surface read back into a snapshot drawn elsewhere",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             if (frame % 3 == 0)
                 w.Snapshot.CopyFromSurface(d, Bounds(0, 0, 16, 16), Bounds(0, 0, 16, 16));
             w.Snapshot.DrawOn(d, 40, 30);
         },
         true, false},
        {"a bitmap copied again from the same strip, and then from the next part",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             const int part = frame / 5 % 4;
             w.Frame.CopyFrom(w.Strip, Bounds(part * 4, 0, 4, 4), Bounds(0, 0, 4, 4));
             w.Frame.DrawOn(d, 50, 2);
         },
         true, false},
        {"polygons, stretches and a rotation",
         [](TSurface& d, TWorld& w, int) {
             d.Fill(RGB(10, 20, 30));
             TCanvas canvas(d);
             const TPoint points[] = {{2, 2}, {30, 5}, {12, 40}};
             canvas.Polygon(points);
             w.Sprite.StretchDraw(d, Bounds(20, 20, 20, 12), 0);
             w.Background->StretchDrawWhole(d, Bounds(40, 0, 20, 20));
             w.Sprite.DrawRotate(d, 50, 40, 8, 8, 0, 0.5, 0.5, 37);
         },
         true, false},
        {"a sprite walking under text and an additive fill",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             w.Sprite.Draw(d, frame % 12 < 6 ? 8 + frame % 6 : 14 - frame % 6, 22, 0);
             d.FillRectAdd(Bounds(10, 18, 30, 10), RGB(30, 0, 60));
             TCanvas canvas(d);
             canvas.TransparentBackground = true;
             canvas.TextOut(12, 24, "Wg");
         },
         false, true},
        {"an operation that comes and goes in the middle of the list, every third frame",
         [](TSurface& d, TWorld& w, int frame) {
             w.Background->Draw(d, 4, 4, 0);
             if (frame % 3 == 1) w.Sprite.Draw(d, 30, 8, 0);
             w.Sprite.Draw(d, 12, 30, 0);
             d.FillRect(Bounds(50, 40, 4, 4), RGB(255, 0, 0));
         },
         true, true},
        {"overlapping sprites drawn in the other order",
         [](TSurface& d, TWorld& w, int frame) {
             w.Background->Draw(d, 4, 4, 0);
             TPictureItem& other = *w.Background;
             if (frame % 2 == 0) {
                 w.Sprite.Draw(d, 20, 20, 0);
                 other.StretchDraw(d, Bounds(24, 24, 6, 6), 0);
             } else {
                 other.StretchDraw(d, Bounds(24, 24, 6, 6), 0);
                 w.Sprite.Draw(d, 20, 20, 0);
             }
         },
         false, true},
        {"every kind moving, over the edges",
         [](TSurface& d, TWorld& w, int frame) {
             d.Fill(RGB(10, 20, 30));
             const int dx = frame % 5 * 7 - 10;
             TCanvas canvas(d);
             canvas.Pen = TPen{RGB(0, 255, 0), 3};
             const TPoint points[] = {{dx, 2}, {dx + 30, 8}, {dx + 10, 40}};
             canvas.Polygon(points);
             w.Sprite.StretchDraw(d, Bounds(40 - dx, 20, 14, 9), 0);
             w.Sprite.DrawRotate(d, 50 + dx, 40, 8, 8, 0, 0.5, 0.5, frame * 19);
             w.Strip.DrawOn(d, dx * 2, 44);
             canvas.TransparentBackground = false;
             canvas.Brush = TBrush{RGB(90, 0, 0), TBrushStyle::bsSolid};
             canvas.TextOut(Width - 20 + dx, 30, "Ab");
             d.FillRectAdd(Bounds(dx, 10, 20, 20), RGB(40, 40, 0));
         },
         false, false},
        // Each still operation is drawn again where the sprite passes, clipped: unclipped, it
        // would cover the dots drawn after it.
        {"a sprite passing over still pictures of every kind, under dots",
         [](TSurface& d, TWorld& w, int frame) {
             d.Fill(RGB(10, 20, 30));
             TCanvas canvas(d);
             const TPoint triangle[] = {{0, 0}, {63, 0}, {0, 47}};
             canvas.Polygon(triangle);
             w.Sprite.StretchDraw(d, Bounds(2, 2, 50, 40), 0);
             w.Background->DrawRotate(d, 32, 24, 40, 30, 0, 0.5, 0.5, 37);
             w.Strip.DrawOn(d, 16, 24);
             w.Background->Draw(d, 20, 30, 0);
             canvas.TransparentBackground = false;
             canvas.Brush = TBrush{RGB(90, 0, 0), TBrushStyle::bsSolid};
             canvas.TextOut(12, 20, "Wide text here");
             d.FillRectAdd(Bounds(6, 18, 40, 14), RGB(20, 0, 20));
             for (int x = 24; x < Width; x += 3)
                 d.FillRect(Bounds(x, 25, 1, 1), RGB(255, 255, 255));
             for (const auto& [x, y] : {std::pair{40, 5}, {30, 12}, {50, 35}, {30, 40}})
                 d.FillRect(Bounds(x, y, 1, 1), RGB(255, 255, 255));
             w.Sprite.Draw(d, 8 + frame % 6, 22, 0);
         },
         false, true},
        // One input of one call differs from the others at a time, in turn: a list that left
        // it out of the call's identity would take the call for the last frame's and keep its
        // old pixels. The pictures' settings change between frames, as loading new ones does.
        {"one input of a call changed alone",
         [](TSurface& d, TWorld& w, int frame) {
             const int changed = frame / 2 % 10;
             const auto on = [&](int input) { return changed == input; };
             w.Keyed.Transparent = on(2);
             w.Background->PatternWidth = on(3) ? 16 : 8;
             w.Strip.Transparent = on(4);
             d.Fill(RGB(10, 20, 30));
             w.Sprite.DrawRotate(d, 20, 20, 8, 8, 0, on(0) ? 0.25 : 0.5, on(1) ? 0.25 : 0.5, 0);
             w.Keyed.Draw(d, 2, 2, 0);
             w.Background->Draw(d, 56, 40, 1);
             w.Strip.DrawOn(d, 30, 2);
             TCanvas canvas(d);
             canvas.Font.Size = on(5) ? 9 : 8;
             canvas.Font.Style = on(6) ? fsBold : 0;
             canvas.Brush.Color = on(7) ? RGB(0, 90, 0) : RGB(90, 0, 0);
             canvas.TextOut(2, 34, "Ab");
             canvas.Pen.Width = on(8) ? 3 : 1;
             const TPoint points[] = {{50, 2}, {60, 8}, {52, 14}};
             canvas.Polygon(points);
         },
         true, false},
        // More separate changes than the list keeps apart: merged, they must still cover every
        // change and overlap nowhere, under a blend that shows a pixel drawn twice.
        {"a hundred dots moving apart, under an additive fill",
         [](TSurface& d, TWorld&, int frame) {
             d.Fill(RGB(10, 20, 30));
             for (int i = 0; i < 100; ++i) {
                 const int x = (i * 7 + frame * (1 + i % 3)) % Width;
                 const int y = (i * 5 + i / 13) % Height;
                 d.FillRect(Bounds(x, y, 1, 1), RGB(255, 255, 255));
             }
             d.FillRectAdd(Bounds(0, 0, Width, Height), RGB(20, 0, 20));
         },
         false, false},
        {"a picture moving in a corner of a still one",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             w.Sprite.DrawRotate(d, 52, 10, 8, 8, 0, 0.5, 0.5, frame % 4 * 64);
             d.FillRectAdd(Bounds(44, 2, 16, 16), RGB(0, 50, 0));
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTwin twin;
        const uint64_t repeated = twin.Run(c.Script, 24);
        if (c.Repeats)
            EXPECT_GT(repeated, 0u);
        else
            EXPECT_EQ(repeated, 0u);
        if (c.Partial) {
            EXPECT_GT(twin.Partial(), 12);
        }
    }
}

// A frame that would draw what the last one drew is ended without its operations, and only
// while the list can vouch that the last frame's pixels are still what they would draw.
TEST(DrawList, ARepeatedFrameStandsForTheLastOneOnlyWhileNothingItDrewChanged) {
    TSurface surface(Width, Height);
    TWorld world;
    TDrawList list(surface);
    const auto frame = [&](const std::function<void()>& draw) {
        draw();
        list.EndFrame();
        list.StartFrame(nullptr);
    };
    const auto scene = [&] { Scene(surface, world); };
    frame(scene);
    frame(scene); // the list holds from here on
    const std::vector<uint16_t> still = std::as_const(surface).Pixels();

    ASSERT_TRUE(list.CanRepeat());
    const TFrameChanges& repeated = list.EndRepeatedFrame();
    EXPECT_TRUE(repeated.Known);
    EXPECT_TRUE(repeated.Rects.empty());
    list.StartFrame(nullptr);
    EXPECT_TRUE(std::as_const(surface).Pixels() == still);
    // The last frame's list still stands: the next drawn frame matches it and changes nothing.
    scene();
    EXPECT_TRUE(list.EndFrame().Rects.empty());
    list.StartFrame(nullptr);

    // The first of the last frame's calls held: still the last frame; another call: not.
    world.Background->Draw(surface, 4, 4, 0);
    EXPECT_TRUE(list.CanRepeat());
    world.Sprite.Draw(surface, 30, 30, 0);
    EXPECT_FALSE(list.CanRepeat());
    frame([&] { Scene(surface, world); });
    frame(scene);

    // A picture the last frame drew changed: drawn again.
    world.Sprite.Picture.SetPixel(1, 1, 0x1234);
    EXPECT_FALSE(list.CanRepeat());
    frame(scene);
    frame(scene);

    // Written outside the calls after the frame was found repeatable: its changes are found by
    // comparing, as for any such frame.
    ASSERT_TRUE(list.CanRepeat());
    surface.SetPixel(0, 0, 0xFFFF);
    EXPECT_FALSE(list.EndRepeatedFrame().Known);
}
