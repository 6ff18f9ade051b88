// Frames drawn on a surface with a draw list, which skips what repeats, against the same frames
// drawn on a plain surface: after every frame both hold the same pixels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "TestSupport.h"
#include "platform/Canvas.h"
#include "platform/DIB.h"

namespace {

constexpr int Width = 64, Height = 48;

// The pictures one side draws from, so that each side can change or free its own.
struct TWorld {
    std::unique_ptr<TPictureItem> Background = std::make_unique<TPictureItem>(Striped(0x1000));
    TPictureItem Sprite = Striped(0x7000);
    TDIB Strip;
    TDIB Frame;
    TDIB Snapshot;

    TWorld() {
        Sprite.Picture.SetSize(8, 8);
        for (int i = 0; i < 64; ++i)
            Sprite.Picture.Pixels()[i] = static_cast<uint16_t>(i % 3 == 0 ? 0 : 0x7000 + i);
        Sprite.Transparent = true;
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
            const bool repeated = FList.EndFrame();
            // Read only: a writable access counts as drawing outside the list.
            const TSurface& listed = FListed;
            const bool same = repeated || listed.Pixels() == FPrevious.Pixels();
            FPrevious = listed;
            FList.StartFrame(same);
            EXPECT_TRUE(listed.Pixels() == std::as_const(FPlain).Pixels()) << "frame " << frame;
        }
        return FList.RepeatedFrames();
    }

private:
    TSurface FListed{Width, Height}, FPlain{Width, Height}, FPrevious;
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

TEST(DrawList, RepeatedFramesAreSkippedAndEveryPictureStaysTheSame) {
    struct {
        const char* Name;
        TScript Script;
        bool Repeats; // the frames settle into repeating ones
    } const cases[] = {
        {"a still scene", [](TSurface& d, TWorld& w, int) { Scene(d, w); }, true},
        // The additive fill reads pixels no frame covers: they brighten until they saturate.
        {"an additive fill over what the frame does not draw",
         [](TSurface& d, TWorld& w, int) {
             Scene(d, w);
             d.FillRectAdd(Bounds(0, 0, 20, 20), RGB(40, 40, 40));
         },
         true},
        {"text over the last frame's text",
         [](TSurface& d, TWorld&, int) {
             TCanvas canvas(d);
             canvas.TransparentBackground = true;
             canvas.Font.Color = RGB(0, 0, 255);
             canvas.TextOut(0, 0, "Wg");
         },
         true},
        {"a source changed between frames",
         [](TSurface& d, TWorld& w, int frame) {
             if (frame % 4 == 3) w.Sprite.Picture.SetPixel(1, 1, static_cast<uint16_t>(frame));
             Scene(d, w);
         },
         true},
        {"a held source changed, then drawn again, in the frame",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             if (frame >= 6) w.Sprite.Picture.SetPixel(2, 2, static_cast<uint16_t>(frame));
             w.Sprite.Draw(d, 30, 30, 0);
         },
         true},
        {"a held source freed in the frame",
         [](TSurface& d, TWorld& w, int frame) {
             if (!w.Background) w.Background = std::make_unique<TPictureItem>(TWorld::Striped(9));
             Scene(d, w);
             if (frame == 7) {
                 w.Background.reset();
                 d.FillRect(Bounds(1, 1, 3, 3), RGB(0, 255, 0));
             }
         },
         true},
        {"the surface written directly",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             // Until frame 10 only: what the frames after it draw covers that pixel again.
             if (frame < 10) d.SetPixel(10, 10, 0xFFFF);
         },
         true},
        {"the surface read back into a snapshot drawn elsewhere",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             if (frame % 3 == 0)
                 w.Snapshot.CopyFromSurface(d, Bounds(0, 0, 16, 16), Bounds(0, 0, 16, 16));
             w.Snapshot.DrawOn(d, 40, 30);
         },
         true},
        {"a bitmap copied again from the same strip, and then from the next part",
         [](TSurface& d, TWorld& w, int frame) {
             Scene(d, w);
             const int part = frame / 5 % 4;
             w.Frame.CopyFrom(w.Strip, Bounds(part * 4, 0, 4, 4), Bounds(0, 0, 4, 4));
             w.Frame.DrawOn(d, 50, 2);
         },
         true},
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
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTwin twin;
        const uint64_t repeated = twin.Run(c.Script, 24);
        if (c.Repeats)
            EXPECT_GT(repeated, 0u);
        else
            EXPECT_EQ(repeated, 0u);
    }
}
