// One mission frame (Draw + Update) in the wide view: right after the mission start, with
// projectiles in flight, and with the actor table filled up by enemies or by projectiles.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "engine/Actor.h"
#include "engine/Bounce.h"
#include "engine/Engine.h"
#include "engine/Mover.h"
#include "engine/Random.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Picture.h"

namespace {

void AddPicture(TDXImageList& list, int width, int height, int patternWidth, bool transparent) {
    auto item = std::make_unique<TPictureItem>();
    item->PatternWidth = patternWidth;
    item->PatternHeight = height;
    item->Transparent = transparent;
    item->TransparentColor = RGB(0, 0, 0);
    item->Picture.SetSize(width, height);
    const int n = list.Count();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A round figure on a transparent ground, so that keyed copies do real work.
            const int cx = x % patternWidth - patternWidth / 2;
            const int cy = y - height / 2;
            const bool inside = !transparent || cx * cx + cy * cy < patternWidth * height / 5;
            item->Picture.SetPixel(x, y, inside ? ColorToRGB565(RGB(n * 7, x, y)) : 0);
        }
    list.Add(std::move(item));
}

// Pictures of the sizes the game's lists hold: 64 x 64 tiles, walking strips of four 64 x 64
// patterns and a dying strip of six, 14 x 28 flight pictures and eight 48 x 48 explosion patterns.
struct TLists {
    TDXImageList Base, Agents, Guns;
    TLists() {
        for (int i = 0; i <= 110; ++i)
            AddPicture(Base, 64, 64, 64, i == 99);
        for (int i = 0; i < 4; ++i)
            AddPicture(Agents, 4 * 64, 64, 64, true);
        AddPicture(Agents, 6 * 64, 64, 64, true);
        for (int i = 0; i <= 40; ++i) {
            if (i < 20)
                AddPicture(Guns, 1, 1, 1, true);
            else
                AddPicture(Guns, 14, 28, 14, true);
        }
        AddPicture(Guns, 8 * 48, 48, 48, true);
    }
};

TLists& Lists() {
    static TLists lists;
    return lists;
}

// Floor with a wall around the map and a sprinkling of wall blocks.
std::array<uint8_t, MapCells> MakeTiles() {
    std::array<uint8_t, MapCells> tiles{};
    for (int x = 1; x <= MapSize; ++x)
        for (int y = 1; y <= MapSize; ++y) {
            const bool edge = x == 1 || y == 1 || x == MapSize || y == MapSize;
            const bool block = (x * 7 + y * 13) % 23 == 0 && !(x == 37 && y == 37);
            tiles[(x - 1) * MapSize + (y - 1)] = edge || block ? 100 + (x + y) % 5 : (x * y) % 8;
        }
    return tiles;
}

struct TMission {
    TDXDraw Display{nullptr, 641, 481};
    TDXInput Input;
    uint16_t FrameTime = 10;
    std::array<uint8_t, MapCells> Tiles = MakeTiles();
    std::unique_ptr<TEngine> Engine;

    TMission() {
        ViewColumns = 9;
        ViewRows = 7;
        ResetRandom();
        TLists& l = Lists();
        Engine =
            std::make_unique<TEngine>(nullptr, TEngineSetup{&Display, &Input, &l.Base, &l.Agents,
                                                            &l.Guns, Tiles.data(), &FrameTime});
        Engine->StartMission();
    }
    TPlayer& Player() { return *static_cast<TPlayer*>(Engine->GetActor(1)); }
    void Frame() {
        Engine->Draw();
        Engine->Update();
    }
};

void Report(benchmark::State& state, TMission& m) {
    state.counters["actors"] = m.Engine->ActorCount();
}

void BM_MissionStart(benchmark::State& state) {
    TMission m;
    for (auto _ : state)
        m.Frame();
    Report(state, m);
}
BENCHMARK(BM_MissionStart);

// The player turns and fires whenever fewer than the wanted number are in flight.
void BM_ShotsInFlight(benchmark::State& state) {
    TMission m;
    const int wanted = static_cast<int>(state.range(0));
    TPlayer& player = m.Player();
    uint8_t direction = 0;
    auto topUp = [&] {
        int shots = 0;
        for (int slot = 0; slot < m.Engine->ActorCount(); ++slot)
            shots += m.Engine->GetActor(slot)->IsBounce();
        for (; shots < wanted; ++shots) {
            player.SetDirection(direction);
            direction = (direction + 1) % 8;
            player.Fire();
        }
    };
    // Let the stream reach its steady state before measuring.
    for (int i = 0; i < 200; ++i) {
        topUp();
        m.Frame();
    }
    for (auto _ : state) {
        topUp();
        m.Frame();
    }
    Report(state, m);
}
BENCHMARK(BM_ShotsInFlight)->Arg(50);

// More enemies on the mission's cells, up to the given table size.
void BM_TableOfEnemies(benchmark::State& state) {
    TMission m;
    while (m.Engine->ActorCount() < state.range(0)) {
        auto* enemy = new TEnemy(m.Engine.get());
        enemy->Image = Lists().Agents.ItemOrNull(0);
        enemy->TileY = Random(50) + 10;
        enemy->TileX = Random(50) + 10;
        enemy->SetHealth(20);
    }
    for (auto _ : state)
        m.Frame();
    Report(state, m);
}
BENCHMARK(BM_TableOfEnemies)->Arg(612)->Arg(1024)->Arg(2048)->Arg(4096);

// Projectiles up to the given table size, spread over the whole range they may fly in (640
// pixels around the player's cell) in every direction. They use the empty weapon row, whose speed
// is 0, so that they keep their places and the table stays the same size from frame to frame;
// only places where they hit nothing and touch no wall are taken. The second argument 0 leaves
// their flight picture out, which separates the rotated drawing from the rest of the frame.
void BM_TableOfShots(benchmark::State& state) {
    TMission m;
    const bool drawn = state.range(1) != 0;
    TPlayer& player = m.Player();
    const int32_t originX = player.TileX * TileSize;
    const int32_t originY = player.TileY * TileSize;
    int tries = 0;
    while (m.Engine->ActorCount() < state.range(0) && ++tries < 1000000) {
        auto* bounce = new TBounce(m.Engine.get());
        bounce->WeaponType = 0;
        bounce->Image = drawn ? Lists().Guns.ItemOrNull(20) : nullptr;
        bounce->Direction = static_cast<uint8_t>(Random(8));
        bounce->Shooter = &player;
        bounce->X = originX + Random(1280) - 640;
        bounce->Y = originY + Random(1280) - 640;
        TDecor* hit = bounce->FindHit();
        if (!bounce->PathClear(0) || (hit && hit != &player)) m.Engine->RemoveActor(bounce);
    }
    m.Frame(); // frees the rejected ones
    for (auto _ : state)
        m.Frame();
    Report(state, m);
}
BENCHMARK(BM_TableOfShots)
    ->Args({612 + 50, 1})
    ->Args({1024, 1})
    ->Args({2048, 1})
    ->Args({4096, 1})
    ->Args({4096, 0});

} // namespace

BENCHMARK_MAIN();
