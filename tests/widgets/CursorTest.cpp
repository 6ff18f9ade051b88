/*
 * Draws a TDXCursor over and over on the WidgetTest fixture's surface and checks which frame each
 * draw shows and which pixels it leaves. The tests build a colour-coded strip, hand it to
 * SetPicture, choose Game->FrameTime and call Draw, since the animation moves on only by the frame
 * time that draws add up. Timing tests record Frame after each draw and compress the list into
 * runs; pixel tests read the surface instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "tests/widgets/WidgetTest.h"
#include "widgets/Cursor.h"

namespace {

constexpr TColor FrameColours[] = {RGB(248, 0, 0), RGB(0, 248, 0), RGB(0, 0, 248)};

// A strip of square frames, each of its own colour, with a black (undrawn) top-left pixel.
TPictureItem Strip(int width, int height) {
    TPictureItem item;
    item.Name = "strip";
    item.Picture.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Columns past the third square get the fallback colour: in a 100x32 strip, x from 96
            // to 99 gives frame 3, so a leftover column could not pass for a real frame.
            const int frame = height > 0 ? x / height : 0;
            const TColor c = frame < 3 ? FrameColours[frame] : RGB(248, 248, 0);
            item.Picture.SetPixel(x, y, ColorToRGB565(c));
        }
    // Needs a height above zero, as f * height must grow to reach width.
    for (int f = 0; f * height < width; ++f)
        item.Picture.SetPixel(f * height, 0, 0);
    return item;
}

class CursorTest : public WidgetTest {
protected:
    // Frame shown by each of n draws.
    std::vector<int> Frames(TDXCursor& cursor, int n, const TPictureItem* resetEach = nullptr) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            if (resetEach) cursor.SetPicture(*resetEach);
            cursor.Draw();
            // Read after Draw, so an advance made by this draw is already counted.
            shown.push_back(cursor.Frame);
        }
        return shown;
    }
    // (frame, number of consecutive draws) runs.
    static std::vector<std::pair<int, int>> Runs(const std::vector<int>& frames) {
        std::vector<std::pair<int, int>> runs;
        for (int f : frames) {
            // A new run starts at 0 because the increment below counts its first draw too.
            if (runs.empty() || runs.back().first != f) runs.push_back({f, 0});
            ++runs.back().second;
        }
        return runs;
    }
};

TEST_F(CursorTest, PicturesWiderThanHighAreStripsOfSquareFrames) {
    struct TCase {
        int Width, Height;
        bool Animated;
        int FrameCount;
    } cases[] = {{96, 32, true, 3}, {100, 32, true, 3}, {32, 32, false, 0}, {32, 48, false, 0}};
    // One cursor serves all cases in turn, so the still pictures also check that SetPicture clears
    // the animation state left by the strips.
    TDXCursor cursor(Game);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        TPictureItem item = Strip(c.Width, c.Height);
        cursor.SetPicture(item);
        EXPECT_EQ(cursor.Animated, c.Animated);
        EXPECT_EQ(cursor.FrameCount, c.FrameCount);
        EXPECT_EQ(cursor.Frame, 1);
        if (c.Animated) {
            EXPECT_EQ(cursor.FramePicture.Width(), c.Height);
            EXPECT_EQ(cursor.FramePicture.Height(), c.Height);
        }
    }
}

TEST_F(CursorTest, AtTenMillisecondsEachFrameStaysForTwentyTwoDraws) {
    TDXCursor cursor(Game);
    TPictureItem item = Strip(100, 32);
    cursor.SetPicture(item);
    Game->FrameTime = 10;
    // The 22nd draw brings the sum to 220 ms and already shows frame 2, which leaves 21 draws for
    // frame 1. Five full runs of 22 follow, wrapping from frame 3 to 1.
    const auto runs = Runs(Frames(cursor, 21 + 22 * 5));
    // From Elapsed 0 the first frame shows for 21 draws, every later one for 22.
    const std::vector<std::pair<int, int>> expected{{1, 21}, {2, 22}, {3, 22},
                                                    {1, 22}, {2, 22}, {3, 22}};
    EXPECT_EQ(runs, expected);
}

TEST_F(CursorTest, TheFrameDrawnIsCutFromTheStripAndBlackIsNotDrawn) {
    TDXCursor cursor(Game);
    TPictureItem item = Strip(96, 32);
    cursor.SetPicture(item);
    Game->FrameTime = 10;
    SimulateMouse({200, 100}, false);
    const uint16_t under = Px(RGB(8, 8, 8));
    for (int draw = 1; draw <= 22; ++draw) {
        // Refilled each time so that the pixels read below come from this draw alone.
        DxDraw.Surface.Fill(RGB(8, 8, 8));
        cursor.Draw();
        // Index into FrameColours, counted from 0, while cursor.Frame counts from 1.
        const int frame = draw <= 21 ? 0 : 1;
        ASSERT_EQ(PixelAt(205, 105), Px(FrameColours[frame])) << draw;
        ASSERT_EQ(PixelAt(200, 100), under) << draw; // the black pixel
        ASSERT_EQ(PixelAt(232, 100), under) << draw; // the picture is 32 wide
    }
    // Clipped at the surface's edges.
    SimulateMouse({630, 475}, false);
    // The 23rd draw, still within the second frame's run; the pixel checked is 5 right and 3 down
    // inside the frame.
    cursor.Draw();
    EXPECT_EQ(PixelAt(635, 478), Px(FrameColours[1]));
}

TEST_F(CursorTest, WithoutFrameTimeTheStripStands) {
    TDXCursor cursor(Game);
    TPictureItem item = Strip(96, 32);
    cursor.SetPicture(item);
    Game->FrameTime = 0;
    const auto runs = Runs(Frames(cursor, 100));
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 100}}));
}

TEST_F(CursorTest, SettingTheStripBeforeEveryDrawShowsTheSecondFrameOnlyWhenItAdvances) {
    TDXCursor cursor(Game);
    TPictureItem item = Strip(96, 32);
    Game->FrameTime = 10;
    // SetPicture puts Frame back to 1 but keeps the elapsed time, otherwise frame 2 would never
    // appear. Draw 22 reaches 220 ms and shows it once, then the next SetPicture returns to frame
    // 1.
    const auto runs = Runs(Frames(cursor, 66, &item));
    const std::vector<std::pair<int, int>> expected{{1, 21}, {2, 1},  {1, 21},
                                                    {2, 1},  {1, 21}, {2, 1}};
    EXPECT_EQ(runs, expected);
}

TEST_F(CursorTest, AnAllBlackPictureIsInvisible) {
    TDXCursor cursor(Game);
    TPictureItem item;
    // No pixel is set: the test relies on a newly sized picture being black.
    item.Picture.SetSize(16, 16);
    cursor.SetPicture(item);
    SimulateMouse({300, 300}, false);
    DxDraw.Surface.Fill(RGB(40, 40, 40));
    // A copy, because the draw below may change the surface's own pixels.
    const std::vector<uint16_t> before = DxDraw.Surface.Pixels();
    cursor.Draw();
    EXPECT_EQ(DxDraw.Surface.Pixels(), before);
}

} // namespace
