#include <array>
#include <vector>

#include "EngineFixture.h"
#include "platform/core/Errors.h"

TEST(RandomTest, FollowsTheProgramWideSequence) {
    ResetRandom();
    // seed 1 -> 0; seed 134775814 -> 50 * 134775814 >> 32 = 1
    EXPECT_EQ(Random(50), 0);
    EXPECT_EQ(Random(50), 1);
    EXPECT_EQ(RandomSeed, 134775814u);
    ResetRandom(0xFFFFFFFFu);
    // 0xFFFFFFFF * 134775813 + 1 wraps to 0xF7F7F7F4 ... upper half of 1000 * seed.
    const uint32_t seed = 0xFFFFFFFFu * 134775813u + 1u;
    EXPECT_EQ(Random(1000), static_cast<int32_t>((uint64_t{1000} * seed) >> 32));
    EXPECT_EQ(Random(0), 0);
}

TEST_F(EngineTest, StartMissionFillsTheTable) {
    TEngine& engine = MakeEngine();
    engine.StartMission();
    ASSERT_EQ(engine.ActorCount(), 612);
    EXPECT_TRUE(engine.GetActor(0)->IsBackGround());
    auto* player = dynamic_cast<TPlayer*>(engine.GetActor(1));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->TileX, 37);
    EXPECT_EQ(player->TileY, 37);
    EXPECT_EQ(player->Direction, dirDown);
    EXPECT_EQ(player->Image, Agents.ItemOrNull(2));
    EXPECT_EQ(player->Weapon.ID, 7);
    EXPECT_EQ(player->Weapon.FireRate, 4);

    // The cells come from the program-wide generator: row first, then column.
    uint32_t seed = 0;
    auto next = [&seed] {
        seed = seed * 134775813u + 1u;
        return static_cast<int>((uint64_t{50} * seed) >> 32) + 10;
    };
    for (int slot = 2; slot < 612; ++slot) {
        auto* enemy = dynamic_cast<TEnemy*>(engine.GetActor(slot));
        ASSERT_NE(enemy, nullptr) << slot;
        const int tileY = next();
        const int tileX = next();
        ASSERT_EQ(enemy->TileX, tileX) << slot;
        ASSERT_EQ(enemy->TileY, tileY) << slot;
        ASSERT_EQ(enemy->Health, 20);
        ASSERT_EQ(enemy->Index, slot);
        ASSERT_EQ(enemy->Image, Agents.ItemOrNull(0));
    }
    const auto* first = static_cast<TEnemy*>(engine.GetActor(2));
    const auto* second = static_cast<TEnemy*>(engine.GetActor(3));
    EXPECT_EQ((TPoint{first->TileX, first->TileY}), (TPoint{11, 10}));
    EXPECT_EQ((TPoint{second->TileX, second->TileY}), (TPoint{20, 53}));
    EXPECT_EQ(engine.GetActor(612), nullptr);
    EXPECT_EQ(engine.GetActor(-1), nullptr);
}

TEST_F(EngineTest, EmptyEngineDrawsAndUpdatesNothing) {
    Wall(37, 37);
    TEngine& engine = MakeEngine(true);
    Display->Surface.Fill(RGB(1, 2, 3));
    const std::vector<uint16_t> before = Display->Surface.Pixels();
    engine.Draw();
    engine.Update();
    EXPECT_EQ(engine.ActorCount(), 0);
    EXPECT_EQ(Display->Surface.Pixels(), before);
}

// Counts its calls in a tally that outlives it; on its turn it may remove an actor or create one.
class TProbe : public TActor {
public:
    explicit TProbe(TEngine* engine, int* calls = nullptr) : TActor(engine), Calls(calls) {}
    ~TProbe() override { ++Released; }
    void Update() override {
        if (Calls) ++*Calls;
        if (Remove) {
            Engine->RemoveActor(Remove);
            // The removed actor stays usable until the pass has ended.
            Remove->X += 1;
            Remove = nullptr;
        }
        if (Spawn) {
            new TProbe(Engine, Spawn);
            Spawn = nullptr;
        }
    }
    int* Calls;
    TActor* Remove = nullptr;
    int* Spawn = nullptr;
    static inline int Released = 0;
};

TEST_F(EngineTest, RemovalDuringAPassCallsEveryOtherActorOnce) {
    struct TCase {
        const char* Name;
        int Remover; // slot of the actor that removes
        int Removed; // slot it removes
    };
    const TCase cases[] = {
        {"itself", 3, 3},
        {"one already called", 4, 1},
        {"one not yet called", 2, 5},
        {"the first, itself", 0, 0},
        {"the last, itself", 7, 7},
        {"the last, early", 0, 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEngine& engine = MakeEngine();
        std::array<int, 9> calls{};
        std::vector<TProbe*> probes(8);
        for (size_t i = 0; i < probes.size(); ++i)
            probes[i] = new TProbe(&engine, &calls[i]);
        probes[c.Remover]->Remove = probes[c.Removed];
        probes[6]->Spawn = &calls[8];
        TProbe::Released = 0;

        engine.Update();

        EXPECT_EQ(engine.ActorCount(), 8); // one gone, one new
        EXPECT_EQ(TProbe::Released, 1);    // released once the pass was over
        for (int i = 0; i < 8; ++i) {
            const int expected = i == c.Removed && c.Removed > c.Remover ? 0 : 1;
            EXPECT_EQ(calls[i], expected) << "slot " << i;
        }
        // Later entries moved down one slot; the new one waits for the next pass.
        EXPECT_EQ(calls[8], 0);
        int slot = 0;
        for (int i = 0; i < 8; ++i)
            if (i != c.Removed) {
                EXPECT_EQ(engine.GetActor(slot++), probes[i]);
            }
        engine.Update();
        EXPECT_EQ(calls[8], 1);
        Engine.reset();
        EXPECT_EQ(TProbe::Released, 9);
    }
}

TEST_F(EngineTest, FullTableCreatesNothingMore) {
    TPlayer& player = MakeSmallMission();
    while (!Engine->Full())
        new TProbe(Engine.get());
    EXPECT_EQ(Engine->ActorCount(), MaxActors);
    player.Fire();
    Hold({isButton1});
    player.Weapon.FireTimer = 1000;
    Engine->Update();
    EXPECT_EQ(Engine->ActorCount(), MaxActors);
    EXPECT_EQ(Engine->GetActor(MaxActors), nullptr);
    try {
        new TProbe(Engine.get());
        FAIL() << "a 4097th actor was created";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (4096)");
    }
}

TEST_F(EngineTest, DecorAnimatesOnlyNearTheView) {
    MakeSmallMission();
    TEnemy& near = AddEnemy(Start - 6, Start);
    TEnemy& far = AddEnemy(Start - 7, Start);
    TEnemy& below = AddEnemy(Start, Start + 5);
    // Each side's last animated cell and the first beyond it.
    const struct {
        const char* Side;
        TEnemy& Last;
        TEnemy& Beyond;
    } edges[] = {
        {"left", near, far},
        {"right", AddEnemy(Start + 6, Start), AddEnemy(Start + 7, Start)},
        {"above", AddEnemy(Start, Start - 5), AddEnemy(Start, Start - 6)},
        {"below", below, AddEnemy(Start, Start + 6)},
        {"corner", AddEnemy(Start + 6, Start - 5), AddEnemy(Start + 6, Start - 6)},
    };
    GameFrameTime = 16;
    // At 16 ms the timer reaches 160 on the 10th drawing; the 11th advances the pattern.
    for (int i = 0; i < 10; ++i)
        Engine->Draw();
    EXPECT_EQ(near.AnimTimer, 160);
    EXPECT_EQ(near.Frame, 0);
    Engine->Draw();
    EXPECT_EQ(near.AnimTimer, 0);
    EXPECT_EQ(near.Frame, 1);
    EXPECT_EQ(below.Frame, 1);
    EXPECT_EQ(far.AnimTimer, 0);
    EXPECT_EQ(far.Frame, 0);
    for (const auto& edge : edges) {
        EXPECT_EQ(edge.Last.Frame, 1) << edge.Side;
        EXPECT_EQ(edge.Beyond.Frame, 0) << edge.Side;
    }
    // The strip wraps after its last pattern.
    for (int i = 0; i < 3 * 11; ++i)
        Engine->Draw();
    EXPECT_EQ(near.Frame, 0);
}

TEST_F(EngineTest, DyingDecorPlaysItsStripOnceAndLeaves) {
    MakeSmallMission();
    TEnemy& enemy = AddEnemy(Start + 1, Start);
    enemy.SetHealth(-5);
    EXPECT_EQ(enemy.Alive, 0);
    EXPECT_EQ(enemy.Image, Agents.ItemOrNull(4));
    enemy.SetHealth(50); // ignored while dying
    EXPECT_EQ(enemy.Health, -5);
    // Three patterns of 9 drawings at 20 ms, then the drawing that ends the strip removes it.
    for (int i = 0; i < 26; ++i)
        Engine->Draw();
    EXPECT_EQ(Engine->ActorCount(), 3);
    EXPECT_EQ(enemy.Frame, 2);
    EXPECT_EQ(enemy.Finished, 0);
    Engine->Draw();
    EXPECT_EQ(Engine->ActorCount(), 2);
}

TEST_F(EngineTest, OffTheMapIsWallAndDrawnBlack) {
    // Tile numbers without a picture, a player in the corner, shots into the edge.
    for (auto& t : Tiles)
        t = 55;
    Base.Clear();
    AddPicture(Base, TileSize, TileSize, TileSize);
    TPlayer& player = MakeSmallMission(true);
    player.TileX = 1;
    player.TileY = 1;
    EXPECT_TRUE(Engine->IsWall(0, 5));
    EXPECT_TRUE(Engine->IsWall(71, 5));
    EXPECT_TRUE(Engine->IsWall(5, 0));
    EXPECT_FALSE(Engine->IsWall(70, 70));
    Hold({isLeft, isUp, isButton1});
    Tick(40);
    // The feet stop on the edge of the cells outside the map.
    EXPECT_EQ(player.X, -16);
    EXPECT_EQ(player.Y, -48);
    EXPECT_EQ(player.TileX, 1);
    EXPECT_EQ(player.TileY, 1);
    Hold({});
    Tick(40);
    EXPECT_EQ(Engine->ActorCount(), 2); // every shot exploded at the edge and left

    // The view reaches four columns and three rows off the map, to x 272 and y 240; the
    // map's own cells have no picture and keep what was there.
    const uint16_t white = ColorToRGB565(RGB(255, 255, 255));
    Display->Surface.Fill(RGB(255, 255, 255));
    Engine->Draw();
    const TSurface& s = Display->Surface;
    struct {
        int X, Y;
        uint16_t Want;
    } const pixels[] = {{0, 0, 0},         {100, 300, 0},     {271, 479, 0},     {639, 239, 0},
                        {640, 480, white}, {272, 479, white}, {639, 240, white}, {400, 300, white}};
    for (const auto& p : pixels)
        EXPECT_EQ(s.Pixel(p.X, p.Y), p.Want) << p.X << "," << p.Y;
}
