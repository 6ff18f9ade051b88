/*
 * Owns the actors of a mission and runs them through drawing and logic passes in slot order. An
 * actor enters the table from its own constructor and leaves through RemoveActor, which only
 * queues it; Draw and Update free the queue after their pass. Adding an actor, removing a decor
 * actor and either end of a pass invalidate the hit index, which a later FindDecorAt search
 * rebuilds.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cstring>

#include "engine/Actor.h"
#include "engine/Background.h"
#include "engine/HitIndex.h"
#include "engine/Mover.h"
#include "engine/Random.h"
#include "engine/RotationCache.h"
#include "platform/Display.h"
#include "platform/Picture.h"

// Halved by integer division when actors are drawn, so an odd size centres the player: 9 / 2 = 4
// leaves four columns on each side.
uint8_t ViewColumns = 9;
uint8_t ViewRows = 7;

namespace {

constexpr int PlayerStartCell = 37;
constexpr int PlayerWeaponRow = 7;
constexpr int EnemyCount = 610;
constexpr int EnemyHealth = 20;

} // namespace

TEngine::TEngine(TIngame* ingame, const TEngineSetup& setup)
    : Ingame(ingame), Base(setup.Base), AgentFrames(setup.AgentFrames), GEImages(setup.GEImages),
      DxDraw(setup.DxDraw), DXInput(setup.DXInput), FGameFrameTime(setup.GameFrameTime),
      FHitIndex(std::make_unique<THitIndex>()), FRotations(std::make_unique<TRotationCache>()) {
    if (setup.Tiles) std::memcpy(Tiles, setup.Tiles, MapCells);
    // Every removal of a pass fits without growing during play.
    FRemoved.reserve(MaxActors);
}

TEngine::~TEngine() {
    Ingame = nullptr;
    Base = AgentFrames = GEImages = nullptr;
    DxDraw = nullptr;
    DXInput = nullptr;
    for (int32_t slot = 0; slot < FActorCount; ++slot)
        delete FActors[slot];
    FActorCount = 0;
    // RemoveActor takes an actor out of the table before queueing it, so no actor is in both
    // places and none is deleted twice.
    for (TActor* actor : FRemoved)
        delete actor;
}

TActor* TEngine::GetActor(int slot) const {
    return slot >= 0 && slot < FActorCount ? FActors[slot] : nullptr;
}

bool TEngine::AddActor(TActor* actor) {
    if (Full()) return false;
    FActors[FActorCount] = actor;
    actor->Index = FActorCount;
    ++FActorCount;
    FHitIndex->Invalidate();
    return true;
}

void TEngine::RemoveActor(TActor* actor) {
    if (!actor) return;
    // An actor only ever moves towards slot 0, so it is found at or below the slot it was given;
    // during a pass it is usually the one being called.
    int32_t slot = -1;
    if (FInPass && FPassSlot >= 0 && FPassSlot < FActorCount && FActors[FPassSlot] == actor) {
        slot = FPassSlot;
    } else {
        for (int32_t s = std::min(actor->Index, FActorCount - 1); s >= 0; --s)
            if (FActors[s] == actor) {
                slot = s;
                break;
            }
        if (slot < 0)
            for (int32_t s = std::max(actor->Index + 1, 0); s < FActorCount; ++s)
                if (FActors[s] == actor) {
                    slot = s;
                    break;
                }
    }
    if (slot < 0) return; // not in the table (already removed)
    // Shifting the tail down, rather than moving the last actor into the gap, keeps the order on
    // which drawing and the player's slot depend.
    std::copy(&FActors[slot + 1], &FActors[FActorCount], &FActors[slot]);
    --FActorCount;
    FActors[FActorCount] = nullptr;
    // Keeps the pass from skipping an actor. With FPassSlot 5 and FPassEnd 10, removing slot 3
    // gives 4 and 9; the loop then steps to 5, which holds the actor that was in slot 6.
    if (FInPass) {
        if (slot < FPassEnd) --FPassEnd;
        if (slot <= FPassSlot) --FPassSlot;
    }
    if (actor->IsDecor()) FHitIndex->Invalidate();
    // Deletion waits because an actor may remove itself in its own Draw and go on using its fields
    // afterwards.
    FRemoved.push_back(actor);
}

template <class F> void TEngine::RunPass(F&& call) {
    // Ending the pass in a destructor clears FInPass even when a call raises; left set, it would
    // make ReleaseRemoved return early.
    struct TPassScope {
        TEngine& Engine;
        explicit TPassScope(TEngine& engine) : Engine(engine) {
            Engine.FInPass = true;
            Engine.FHitIndex->Invalidate();
        }
        ~TPassScope() {
            Engine.FInPass = false;
            Engine.FHitIndex->Invalidate();
        }
    } scope(*this);
    // Actors created during the pass land behind FPassEnd and wait for the next pass; removals
    // move FPassSlot and FPassEnd with the entries they shift.
    FPassEnd = FActorCount;
    for (FPassSlot = 0; FPassSlot < FPassEnd; ++FPassSlot)
        call(*FActors[FPassSlot]);
}

void TEngine::ReleaseRemoved() {
    if (FInPass) return;
    for (TActor* actor : FRemoved)
        delete actor;
    FRemoved.clear();
}

void TEngine::Draw() {
    if (FGameFrameTime) FrameTime = *FGameFrameTime;
    if (FActorCount > 0) {
        RunPass([](TActor& actor) { actor.Draw(); });
        // Slot 0 is looked at afresh because the pass may have removed actors.
        if (FActorCount > 0 && FActors[0]->IsBackGround())
            static_cast<TBackGround*>(FActors[0])->DrawWallTops();
    }
    ReleaseRemoved();
}

void TEngine::Update() {
    if (FActorCount > 0) RunPass([](TActor& actor) { actor.Update(); });
    ReleaseRemoved();
}

void TEngine::StartMission() {
    // The constructors enter the actors in the table, which owns them from then on. Starting from
    // an empty table, this order gives the background slot 0 and the player slot 1, where Draw and
    // Player look for them.
    new TBackGround(this, Rect(0, 0, 400, 400));
    auto* player = new TPlayer(this);
    player->TileX = PlayerStartCell;
    player->TileY = PlayerStartCell;
    player->SetImageBase(0);
    player->Weapon = WeaponTable[PlayerWeaponRow];
    for (int i = 0; i < EnemyCount; ++i) {
        auto* enemy = new TEnemy(this);
        enemy->Image = PictureOf(AgentFrames, 0);
        enemy->TileY = Random(50) + 10;
        enemy->TileX = Random(50) + 10;
        enemy->SetHealth(EnemyHealth);
    }
}

TDecor* TEngine::Player() const {
    return FActorCount > 1 && FActors[1]->IsDecor() ? static_cast<TDecor*>(FActors[1]) : nullptr;
}

TSurface* TEngine::Surface() const {
    return DxDraw ? &DxDraw->Surface : nullptr;
}

TDecor* TEngine::FindDecorAt(int32_t x, int32_t y) {
    const TDecor* player = Player();
    if (!player) return nullptr;
    // Outside a pass positions may have changed since the last search.
    if (!FInPass) FHitIndex->Invalidate();
    return FHitIndex->Find(FActors, FActorCount, *player, x, y);
}

void TEngine::DrawRotated(const TPictureItem& picture, int x, int y, int angle) {
    if (TSurface* surface = Surface()) FRotations->Draw(*surface, picture, x, y, angle);
}
