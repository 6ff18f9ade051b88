/*
 * Drives a player over a small map tick by tick and compares place, facing, picture, animation and
 * shots with exact numbers. Each test builds a mission with MakeSmallMission, sets the held input
 * states and then calls Tick. The place is a tile plus an offset: a step changes the offset by 4,
 * and at 64 the tile changes and the offset starts again from 0. Tiles and input states outlast a
 * single mission, so a test with several cases sets them anew.
 */
#include <vector>

#include "EngineFixture.h"

namespace {

// One row of the walk table: Walls and Holds are the input, the fields after them the state
// expected at the end. Holds run one after another, each replacing the states of the one before.
struct TWalk {
    const char* Name;
    std::vector<TPoint> Walls;
    std::vector<std::pair<std::vector<TDXInputState>, int>> Holds; // states, ticks
    TPoint Cell;                                                   // expected TileX, TileY
    TPoint Offset;                                                 // expected X, Y
    uint8_t Direction;
    int Picture; // expected picture of AgentFrames
    uint8_t Moved;
};

} // namespace

TEST_F(EngineTest, PlayerWalksInFourPixelSteps) {
    // The player starts in cell (37, 37) at offset 0. Twenty ticks to the right are 80 pixels, one
    // cell of 64 and 16 over. With a wall at (38, 38) that works at Y 0, but at Y 4 the player
    // reaches into the row below and stops at 16.
    const TWalk walks[] = {
        {"15 ticks right", {}, {{{isRight}, 15}}, {37, 37}, {60, 0}, dirRight, 1, 1},
        {"a cell takes 16 ticks", {}, {{{isRight}, 16}}, {38, 37}, {0, 0}, dirRight, 1, 1},
        {"up runs to -60 first", {}, {{{isUp}, 15}}, {37, 37}, {0, -60}, dirUp, 0, 1},
        {"a cell up", {}, {{{isUp}, 16}}, {37, 36}, {0, 0}, dirUp, 0, 1},
        {"a cell left", {}, {{{isLeft}, 16}}, {36, 37}, {0, 0}, dirLeft, 3, 1},
        {"a cell down", {}, {{{isDown}, 16}}, {37, 38}, {0, 0}, dirDown, 2, 1},
        {"up and right", {}, {{{isUp, isRight}, 1}}, {37, 37}, {4, -4}, dirUpRight, 1, 1},
        {"down and left", {}, {{{isDown, isLeft}, 1}}, {37, 37}, {-4, 4}, dirDownLeft, 3, 1},
        {"down and right", {}, {{{isDown, isRight}, 1}}, {37, 37}, {4, 4}, dirDownRight, 1, 1},
        {"up and left", {}, {{{isUp, isLeft}, 1}}, {37, 37}, {-4, -4}, dirUpLeft, 3, 1},
        {"left and right", {}, {{{isLeft, isRight}, 5}}, {37, 37}, {0, 0}, dirRight, 1, 1},
        {"wall below-right, Y 0", {{38, 38}}, {{{isRight}, 20}}, {38, 37}, {16, 0}, dirRight, 1, 1},
        {"wall below-right, Y 4",
         {{38, 38}},
         {{{isDown}, 1}, {{isRight}, 20}},
         {37, 37},
         {16, 4},
         dirRight,
         1,
         0},
        {"wall above", {{37, 36}}, {{{isUp}, 20}}, {37, 37}, {0, -48}, dirUp, 0, 0},
        {"wall right", {{38, 37}}, {{{isRight}, 20}}, {37, 37}, {16, 0}, dirRight, 1, 0},
        {"wall below", {{37, 38}}, {{{isDown}, 20}}, {37, 37}, {0, 0}, dirDown, 2, 0},
        {"wall left", {{36, 37}}, {{{isLeft}, 20}}, {37, 37}, {-16, 0}, dirLeft, 3, 0},
    };
    for (const TWalk& w : walks) {
        SCOPED_TRACE(w.Name);
        // Walls of the previous row would still stand otherwise.
        Tiles.fill(0);
        for (TPoint p : w.Walls)
            Wall(p.X, p.Y);
        TPlayer& player = MakeSmallMission();
        for (const auto& [states, ticks] : w.Holds) {
            Input.States.reset();
            for (TDXInputState s : states)
                Input.States.set(s);
            Tick(ticks);
        }
        EXPECT_EQ((TPoint{player.TileX, player.TileY}), w.Cell);
        EXPECT_EQ((TPoint{player.X, player.Y}), w.Offset);
        EXPECT_EQ(player.Direction, w.Direction);
        EXPECT_EQ(player.Image, Agents.ItemOrNull(w.Picture));
        EXPECT_EQ(player.Moved, w.Moved);
    }
}

TEST_F(EngineTest, AnimationStandsStillWhileThePlayerDoes) {
    Wall(37, 36);
    TPlayer& player = MakeSmallMission();
    Hold({isUp});
    Tick(12); // up to Y = -48, against the wall
    ASSERT_EQ(player.Y, -48);
    const int32_t frame = player.Frame;
    const int32_t timer = player.AnimTimer;
    Tick(30);
    EXPECT_EQ(player.Frame, frame);
    EXPECT_EQ(player.AnimTimer, timer);
    // Walking away runs the strip again.
    Hold({isDown});
    // The check below asks only for a different frame, so the number of ticks must not bring the
    // strip back to the same one.
    Tick(30);
    EXPECT_NE(player.Frame, frame);
}

TEST_F(EngineTest, FireIntervalFollowsTheWeaponRate) {
    // 1000 div 4 = 250 ms, and a shot needs more than that: at 20 ms the timer reads 260 after
    // 13 ticks and the 14th fires; at 10 ms it reads exactly 250 after 25 ticks, not enough.
    const struct {
        uint16_t FrameTime;
        std::vector<int> Shots;
    } cases[] = {{20, {14, 28, 42}}, {10, {27, 54}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FrameTime);
        GameFrameTime = c.FrameTime;
        MakeSmallMission();
        Hold({isButton1});
        std::vector<int> shots;
        for (int tick = 1; tick <= 55; ++tick) {
            // A shot shows as a rise of the actor count. The 55 ticks stop one short of the fourth
            // shot at 20 ms, which is due on tick 56.
            const int before = Engine->ActorCount();
            Tick();
            if (Engine->ActorCount() > before) shots.push_back(tick);
        }
        EXPECT_EQ(shots, c.Shots);
    }
    // The timer keeps its value while the button is up.
    TPlayer& player = MakeSmallMission();
    GameFrameTime = 20;
    Hold({isButton1});
    Tick(5);
    EXPECT_EQ(player.Weapon.FireTimer, 100);
    Hold({});
    Tick(5);
    EXPECT_EQ(player.Weapon.FireTimer, 100);
}

TEST_F(EngineTest, WeaponWithoutRateNeverFires) {
    TPlayer& player = MakeSmallMission();
    player.Weapon = WeaponTable[0];
    Hold({isButton1});
    Tick(200);
    EXPECT_EQ(Engine->ActorCount(), 2);
}

TEST_F(EngineTest, ShotFliesTheWayThePlayerFaces) {
    TPlayer& player = MakeSmallMission();
    // Well past the interval of 250 ms, so the very first tick fires.
    player.Weapon.FireTimer = 1000;
    Hold({isUp, isRight, isButton1});
    Tick();
    TBounce* bounce = LastBounce();
    ASSERT_NE(bounce, nullptr);
    EXPECT_EQ(bounce->Direction, dirUpRight);
    EXPECT_EQ(bounce->Shooter, &player);
    // Fired after the step: muzzle (73, -13) from (4, -4).
    EXPECT_EQ((TPoint{bounce->X, bounce->Y}), (TPoint{Origin + 4 + 73, Origin - 4 - 13}));
    Hold({});
    Tick();
    // The new shot rests at the muzzle in the tick that fires it and then flies 12 pixels per tick
    // along both axes, up meaning a smaller Y.
    EXPECT_EQ((TPoint{bounce->X, bounce->Y}), (TPoint{Origin + 77 + 12, Origin - 17 - 12}));
}
