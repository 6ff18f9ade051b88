#include <vector>

#include "EngineFixture.h"
#include "engine/RotationCache.h"

namespace {

uint16_t Color(int picture, int pattern = 0) {
    return ColorToRGB565(PatternColor(picture, pattern));
}

} // namespace

TEST_F(EngineTest, ViewFollowsThePlayer) {
    struct TCase {
        const char* Name;
        uint8_t Columns;
        int32_t PlayerX;
        TPoint PlayerAt;
    };
    const TCase cases[] = {
        {"wide", 9, 0, {256, 192}},
        {"wide, scrolled 8 pixels", 9, 8, {256, 192}},
        {"narrow", 5, 0, {128, 192}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Tiles.fill(0);
        Wall(Start + 1, Start); // right of the player
        ViewColumns = c.Columns;
        TPlayer& player = MakeSmallMission(true);
        player.X = c.PlayerX;
        Display->Surface.Fill(RGB(255, 255, 255));
        Engine->Draw();
        const TSurface& s = Display->Surface;
        const int wallLeft = (c.Columns / 2 + 1) * TileSize - c.PlayerX;
        EXPECT_EQ(s.Pixel(c.PlayerAt.X + 1, c.PlayerAt.Y + 1), Color(2));
        EXPECT_EQ(s.Pixel(c.PlayerAt.X + 63, c.PlayerAt.Y + 63), Color(2));
        EXPECT_EQ(s.Pixel(wallLeft + 8, 192 + 40), Color(100));
        // The wall's top is drawn one cell higher, over the floor.
        EXPECT_EQ(s.Pixel(wallLeft, 192 - 40), Color(99));
        EXPECT_EQ(s.Pixel(wallLeft - 1, 192 - 40), Color(0));
        EXPECT_EQ(s.Pixel(0, 0), Color(0));
        if (c.Columns == 9) {
            EXPECT_EQ(s.Pixel(639, 479), Color(0)); // the wide view covers the screen
        } else {
            // The narrow view leaves the screen right of 448 to the in-game layer.
            EXPECT_EQ(s.Pixel(448 + 1, 100), ColorToRGB565(RGB(255, 255, 255)));
        }
    }
}

TEST_F(EngineTest, WallTopCoversWhoStandsAboveTheWall) {
    Wall(Start + 1, Start + 1);
    MakeSmallMission(true);
    AddEnemy(Start + 1, Start);
    Engine->Draw();
    const TSurface& s = Display->Surface;
    // The enemy's cell is (320, 192); the wall top below it takes its place.
    EXPECT_EQ(s.Pixel(330, 200), Color(99));
}

TEST_F(EngineTest, FlyingShotIsDrawnAtItsMapPosition) {
    TPlayer& player = MakeSmallMission(true);
    player.SetDirection(dirUp);
    player.Fire(); // muzzle (25, -12): view position (256 + 25, 192 - 12)
    Engine->Draw();
    const TSurface& s = Display->Surface;
    EXPECT_EQ(s.Pixel(256 + 25 + 1, 192 - 12 + 1), Color(27));
    EXPECT_EQ(s.Pixel(256 + 25 + 14, 192 - 12 + 6), Color(27));
    EXPECT_EQ(s.Pixel(256 + 25 - 1, 192 - 12 - 1), Color(0));
}

TEST(RotationCacheTest, GivesTheRotatedDrawsPixels) {
    // A strip with transparent holes and one without: pattern 0 only, every flight angle and a
    // few others, placed inside the surface and across its edges. Also a pattern too wide for
    // the cache's scratch surfaces, and pattern sizes far beyond the picture and near the
    // largest int, which the cache must take without its size arithmetic wrapping.
    struct {
        int PatternWidth, PatternHeight, Width, Height;
        bool Transparent;
    } const shapes[] = {
        {13, 7, 26, 7, true},
        {13, 7, 26, 7, false},
        {0, 0, 1100, 7, true},
        {12000, 12000, 26, 7, true},
        {0x7FFFFFFF, 0x7FFFFFFF, 26, 7, false},
    };
    std::vector<std::unique_ptr<TPictureItem>> pictures;
    for (const auto& shape : shapes) {
        auto p = std::make_unique<TPictureItem>();
        p->PatternWidth = shape.PatternWidth;
        p->PatternHeight = shape.PatternHeight;
        p->Transparent = shape.Transparent;
        p->TransparentColor = RGB(0, 0, 0);
        p->Picture.SetSize(shape.Width, shape.Height);
        for (int y = 0; y < shape.Height; ++y)
            for (int x = 0; x < shape.Width; ++x)
                p->Picture.SetPixel(x, y, (x + y) % 3 ? ColorToRGB565(RGB(x * 9, y * 30, 200)) : 0);
        pictures.push_back(std::move(p));
    }
    const int angles[] = {0, 35, 64, 65, 102, 127, 128, 154, 193, 230, 255, -3, 300};
    const TPoint places[] = {{40, 30}, {2, 3}, {75, 58}, {-5, 20}};
    TRotationCache cache;
    for (const auto& picture : pictures)
        for (int angle : angles)
            for (TPoint at : places) {
                SCOPED_TRACE(testing::Message() << picture->EffectivePatternWidth()
                                                << " wide, angle " << angle << " at " << at.X << ","
                                                << at.Y << (picture->Transparent ? " keyed" : ""));
                TSurface direct(80, 60);
                TSurface cached(80, 60);
                direct.Fill(RGB(10, 20, 30));
                cached.Fill(RGB(10, 20, 30));
                picture->DrawRotate(direct, at.X, at.Y, picture->EffectivePatternWidth(),
                                    picture->EffectivePatternHeight(), 0, 0.0, 0.0, angle);
                cache.Draw(cached, *picture, at.X, at.Y, angle);
                ASSERT_EQ(cached.Pixels(), direct.Pixels());
            }
}
