#include "EngineFixture.h"

namespace {

TBounce* MakeBounce(TEngine& engine, TMover* shooter, uint8_t direction, int32_t x, int32_t y) {
    auto* bounce = new TBounce(&engine);
    bounce->WeaponType = 7;
    bounce->Image = engine.GEImages->ItemOrNull(27);
    bounce->Direction = direction;
    bounce->Shooter = shooter;
    bounce->X = x;
    bounce->Y = y;
    return bounce;
}

} // namespace

TEST_F(EngineTest, ShotLeavesTheTableInItsFortySeventhUpdate) {
    TPlayer& player = MakeSmallMission();
    player.SetDirection(dirRight);
    player.Fire();
    TBounce* bounce = LastBounce();
    ASSERT_NE(bounce, nullptr);
    EXPECT_EQ((TPoint{bounce->X, bounce->Y}), (TPoint{2449, 2369}));
    EXPECT_EQ(bounce->WeaponType, 7);
    EXPECT_EQ(bounce->Image, Guns.ItemOrNull(27));
    for (int i = 0; i < 46; ++i)
        Engine->Update();
    ASSERT_EQ(Engine->ActorCount(), 3);
    EXPECT_EQ((TPoint{bounce->X, bounce->Y}), (TPoint{2449 + 46 * 12, 2369}));
    EXPECT_EQ(bounce->Exploded, 0);
    Engine->Update(); // X = 3013, more than 640 right of the player's cell
    EXPECT_EQ(Engine->ActorCount(), 2);
}

TEST_F(EngineTest, ShotExplodesWhereItsNextStepMeetsAWall) {
    Wall(40, 37); // left edge at map pixel 2560
    TPlayer& player = MakeSmallMission(true);
    // The test box ends 22 pixels right of the position after the step.
    TBounce* grazing = MakeBounce(*Engine, &player, dirRight, 2526, Origin);
    TBounce* touching = MakeBounce(*Engine, &player, dirRight, 2527, Origin);
    Engine->Update();
    EXPECT_EQ(grazing->Exploded, 0);
    EXPECT_EQ(grazing->X, 2538);
    EXPECT_EQ(touching->Exploded, 1);
    EXPECT_EQ(touching->Animating, 1);
    EXPECT_EQ(touching->X, 2527);
    EXPECT_EQ(touching->Image, Guns.ItemOrNull(ExplosionPicture));
    // Inside a wall cell nothing stops it: the cell under the step is not tested.
    TBounce* inside = MakeBounce(*Engine, &player, dirRight, 2560, Origin);
    Engine->Update();
    EXPECT_EQ(inside->Exploded, 0);
    EXPECT_EQ(inside->X, 2572);
    Engine->RemoveActor(inside);

    // The strip: 3 patterns of 9 drawings at 20 ms; the drawing that ends it shows the last
    // pattern once more and takes the projectile out.
    Engine->RemoveActor(grazing);
    for (int i = 0; i < 26; ++i)
        Engine->Draw();
    ASSERT_EQ(Engine->ActorCount(), 3);
    EXPECT_EQ(touching->Frame, 2);
    Engine->Draw();
    EXPECT_EQ(Engine->ActorCount(), 2);
    // Drawn 16 pixels up and left of its view position (2527 - 2112, 2368 - 2176).
    EXPECT_EQ(Display->Surface.Pixel(415 - 16, 192 - 16), ColorToRGB565(PatternColor(41, 2)));
}

TEST_F(EngineTest, ShotHurtsTheEnemyItHits) {
    TPlayer& player = MakeSmallMission();
    TEnemy& enemy = AddEnemy(Start + 2, Start);
    player.SetDirection(dirRight);
    player.Fire();
    TBounce* first = LastBounce();
    Engine->Update();
    EXPECT_EQ(enemy.Health, -5); // 20 - 25
    EXPECT_EQ(enemy.Alive, 0);
    EXPECT_EQ(enemy.Image, Agents.ItemOrNull(4));
    EXPECT_EQ(enemy.Frame, 0);
    EXPECT_EQ(enemy.AnimTimer, 0);
    EXPECT_EQ(first->Exploded, 1);

    // A second shot explodes on the dying enemy and changes nothing.
    player.Fire();
    TBounce* second = LastBounce();
    Engine->Update();
    EXPECT_EQ(second->Exploded, 1);
    EXPECT_EQ(enemy.Health, -5);

    // The dying strip plays once and the enemy leaves with both explosions.
    for (int i = 0; i < 26; ++i)
        Engine->Draw();
    EXPECT_EQ(Engine->ActorCount(), 5);
    Engine->Draw();
    EXPECT_EQ(Engine->ActorCount(), 2);
    Tick(5);
    EXPECT_EQ(Engine->ActorCount(), 2);
}

TEST_F(EngineTest, ShotHitsTheLastActorItOverlaps) {
    struct TCase {
        const char* Name;
        bool Enemy;       // an enemy just above the player, in slot 2
        bool LateShooter; // fired by a mover in a later slot than that enemy
        bool EnemyHurt;
        uint8_t Exploded;
    };
    const TCase cases[] = {
        {"only its shooter: flies on", false, false, false, 0},
        {"shooter and a later enemy: hits the enemy", true, false, true, 1},
        {"enemy before the shooter: the shooter shields it", true, true, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlayer& player = MakeSmallMission();
        TEnemy* enemy = c.Enemy ? &AddEnemy(Start, Start - 1) : nullptr;
        TMover* shooter = &player;
        if (c.LateShooter) {
            auto* gunner = new TEnemy(Engine.get());
            gunner->TileX = Start;
            gunner->TileY = Start;
            gunner->Weapon = WeaponTable[7];
            shooter = gunner;
        }
        shooter->SetDirection(dirUp);
        shooter->Fire();
        TBounce* bounce = LastBounce();
        Engine->Update();
        EXPECT_EQ(bounce->Exploded, c.Exploded);
        EXPECT_EQ(bounce->Y, Origin - 12 - 12);
        if (enemy) {
            EXPECT_EQ(enemy->Health, c.EnemyHurt ? -5 : 20);
        }
    }
}

TEST_F(EngineTest, ShotBoxHitsOnOverlapNotOnTouch) {
    TPlayer& player = MakeSmallMission();
    TEnemy& enemy = AddEnemy(Start + 3, Start);
    const int32_t left = (Start + 3) * TileSize, top = Origin;
    // Both boxes are 64 x 64 with right and bottom exclusive.
    const struct {
        int32_t Dx, Dy;
        bool Hits;
    } cases[] = {
        {63, 0, true},  {64, 0, false},  {-63, 0, true},  {-64, 0, false},
        {0, 63, true},  {0, 64, false},  {0, -63, true},  {0, -64, false},
        {63, 63, true}, {64, 63, false}, {63, 64, false},
    };
    for (const auto& c : cases) {
        TBounce* bounce = MakeBounce(*Engine, &player, dirRight, left + c.Dx, top + c.Dy);
        EXPECT_EQ(bounce->FindHit(), c.Hits ? &enemy : nullptr) << c.Dx << "," << c.Dy;
        Engine->RemoveActor(bounce);
    }
}

// The range is measured from the player's cell on each axis alone: a projectile exactly 640
// pixels out still flies, one step further it is gone.
TEST_F(EngineTest, ShotFliesUpToItsRangeAndLeavesOnlyPastIt) {
    constexpr int32_t Range = 640, StepPixels = 12;
    const struct {
        const char* Name;
        uint8_t Direction;
        int32_t Dx, Dy; // the range's end, from the player's cell origin
    } cases[] = {
        {"right", dirRight, Range, 0},
        {"left", dirLeft, -Range, 0},
        {"down", dirDown, 0, Range},
        {"up", dirUp, 0, -Range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlayer& player = MakeSmallMission();
        const TFlightDirection& flight = FlightOf(c.Direction);
        TBounce* bounce =
            MakeBounce(*Engine, &player, c.Direction, Origin + c.Dx - flight.StepX * StepPixels,
                       Origin + c.Dy - flight.StepY * StepPixels);
        Engine->Update();
        ASSERT_EQ(Engine->ActorCount(), 3);
        EXPECT_EQ((TPoint{bounce->X, bounce->Y}), (TPoint{Origin + c.Dx, Origin + c.Dy}));
        EXPECT_EQ(bounce->Exploded, 0);
        Engine->Update();
        EXPECT_EQ(Engine->ActorCount(), 2);
    }
}
