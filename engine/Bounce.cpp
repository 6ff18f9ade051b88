/*
 * Flies a projectile in map pixels and plays its explosion. Update tests the next step with
 * PathClear, moves, and passes a decor found there to Hit; a wall or a hit leads to Explode. After
 * that Update returns at once and Draw plays the strip, removing the projectile when it ends.
 * Movement thus belongs to the logic pass and the explosion's timing to the drawing pass.
 */
#include "engine/Bounce.h"

#include <iterator>

#include "engine/Engine.h"
#include "engine/Mover.h"
#include "ingame/Items.h"
#include "platform/Display.h"
#include "platform/Picture.h"

namespace {

// A number outside the table reads as the empty row: no speed, no damage.
const TWeapon& WeaponRow(int32_t id) {
    const auto rows = static_cast<int32_t>(std::size(WeaponTable));
    return WeaponTable[id >= 0 && id < rows ? id : 0];
}

// Beyond this distance from the player's cell origin a projectile is dropped.
constexpr int32_t FlightRange = 640;

} // namespace

TBounce::TBounce(TEngine* engine) : TActorSprite(engine) {
    FKind |= KindBounce;
}

void TBounce::Update() {
    if (Exploded == 1 || !Engine) return;
    const int32_t speed = WeaponRow(WeaponType).Speed;
    if (PathClear(speed)) {
        const TFlightDirection& flight = FlightOf(Direction);
        const int32_t d = Engine->Step * speed;
        X += flight.StepX * d;
        Y += flight.StepY * d;
        if (TDecor* target = FindHit()) Hit(target);
    } else {
        Explode();
    }
    const TDecor* p = Engine->Player();
    if (!p) return;
    // The bound is inclusive: exactly 640 pixels away on an axis stays, 641 goes.
    const int32_t dx = X - p->TileX * TileSize;
    const int32_t dy = Y - p->TileY * TileSize;
    if (dx < -FlightRange || dx > FlightRange || dy < -FlightRange || dy > FlightRange)
        Engine->RemoveActor(this);
}

bool TBounce::PathClear(int32_t speed) const {
    if (!Engine) return false;
    const TFlightDirection& flight = FlightOf(Direction);
    const int32_t d = Engine->Step * speed;
    const int32_t x = X + flight.StepX * d;
    const int32_t y = Y + flight.StepY * d;
    // The test box is 32 by 32 and off-centre from the stepped point: for x = y = 640 it spans
    // 630..662 across and 660..692 down, so a wall at (9, 10), which ends at 640, blocks the
    // flight.
    const int32_t left = x - 10;
    const int32_t top = y + 20;
    const int32_t right = x + 22;
    const int32_t bottom = y + 52;
    // Truncating division, as the cell under the step is picked.
    const int32_t tx = x / TileSize;
    const int32_t ty = y / TileSize;
    for (int32_t cx = tx - 1; cx <= tx + 1; ++cx)
        for (int32_t cy = ty - 1; cy <= ty + 1; ++cy) {
            if ((cx == tx && cy == ty) || !Engine->IsWall(cx, cy)) continue;
            const int32_t wl = cx * TileSize;
            const int32_t wt = cy * TileSize;
            if (left < wl + TileSize && wl < right && top < wt + TileSize && wt < bottom)
                return false;
        }
    return true;
}

TDecor* TBounce::FindHit() const {
    return Engine ? Engine->FindDecorAt(X, Y) : nullptr;
}

void TBounce::Hit(TActor* target) {
    // The shooter and other projectiles cause no explosion, so a shot can start inside its
    // shooter's box and fly on.
    if (!target || target == Shooter || target->IsBounce()) return;
    if (target->IsDecor()) {
        auto* decor = static_cast<TDecor*>(target);
        // A decor that is already dying ignores the loss in SetHealth, yet still stops the
        // projectile.
        decor->SetHealth(decor->Health - WeaponRow(WeaponType).Damage);
    }
    Explode();
}

void TBounce::Explode() {
    Image = PictureOf(Engine ? Engine->GEImages : nullptr, ExplosionPicture);
    Exploded = 1;
    Animating = 1;
}

void TBounce::Draw() {
    if (!Engine) return;
    const TDecor* p = Engine->Player();
    if (!p) return;
    const int c = ViewColumns / 2;
    const int r = ViewRows / 2;
    // The bracket is the map pixel at the view's left edge: player tile 37, c = 4 and offset 0
    // give 2112, so X = 2400 is drawn at 288.
    const int32_t sx = X - ((p->TileX - c) * TileSize + p->X);
    const int32_t sy = Y - ((p->TileY - r) * TileSize + p->Y);
    TSurface* surface = Engine->Surface();
    if (Exploded == 0) {
        if (Image && Direction < 8)
            Engine->DrawRotated(*Image, sx, sy, FlightDirections[Direction].Angle);
        return;
    }
    if (!Image) {
        // No explosion picture: nothing to play, the projectile leaves at once.
        Animating = 0;
    } else {
        if (StepAnimation(*Image, FrameCount, Frame, AnimTimer, Engine->AnimPeriod,
                          Engine->FrameTime))
            Animating = 0;
        if (surface) Image->Draw(*surface, sx - 16, sy - 16, Frame);
    }
    if (Animating == 0 && Exploded == 1) Engine->RemoveActor(this);
}
