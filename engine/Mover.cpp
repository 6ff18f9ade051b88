/*
 * Turns, walks, fires and draws the actors that face one of eight directions. A position is a cell
 * (TileX, TileY) plus a signed pixel offset (X, Y), and CanMove, Walk and Fire all work from that
 * pair. In TPlayer::Update the pressed directions walk first, a diagonal facing is settled next
 * and the shot goes last, so a projectile leaves from the new place in the final direction.
 */
#include "engine/Mover.h"

#include "engine/Bounce.h"
#include "engine/Engine.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Picture.h"

void TMover::SetDirection(uint8_t d) {
    Direction = d;
    // The straight directions are 0, 2, 4 and 6, so d / 2 picks one of four pictures in a row:
    // left takes ImageBase + 3.
    if (d % 2 == 0 && d <= dirLeft)
        Image = PictureOf(Engine ? Engine->AgentFrames : nullptr, int64_t{ImageBase} + d / 2);
}

void TMover::SetImageBase(int32_t v) {
    ImageBase = v;
    SetDirection(dirDown);
}

bool TMover::CanMove(uint8_t d) const {
    if (!Engine) return false;
    const int32_t s = Engine->Step;
    int32_t x = X;
    int32_t y = Y;
    switch (d) {
    case dirUp:
        y -= s;
        break;
    case dirRight:
        x += s;
        break;
    case dirDown:
        y += s;
        break;
    case dirLeft:
        x -= s;
        break;
    default:
        break;
    }
    // The feet: 32 x 16 pixels at the bottom middle of the 64 x 64 picture.
    const int32_t left = TileX * TileSize + x + 16;
    const int32_t top = TileY * TileSize + y + 48;
    const int32_t right = left + 32;
    const int32_t bottom = top + 16;
    // The offset can reach into a neighbouring cell on either side, so the walls of the whole 3 x
    // 3 block are tested.
    for (int cx = TileX - 1; cx <= TileX + 1; ++cx)
        for (int cy = TileY - 1; cy <= TileY + 1; ++cy) {
            if (!Engine->IsWall(cx, cy)) continue;
            const int32_t wl = cx * TileSize;
            const int32_t wt = cy * TileSize;
            // The comparisons are strict, so feet that only touch a wall's edge do not count as
            // overlapping and the mover can slide along it.
            if (left < wl + TileSize && wl < right && top < wt + TileSize && wt < bottom)
                return false;
        }
    return true;
}

void TMover::TryFire() {
    if (!Engine || Weapon.FireRate <= 0) return;
    const int32_t interval = 1000 / Weapon.FireRate;
    // The timer must exceed the interval: a rate of 4 gives 250, so with a FrameTime of 20
    // thirteen calls bring it from 0 to 260 and the fourteenth fires. It grows only in these
    // calls, for the player only while the button is held.
    if (interval < Weapon.FireTimer) {
        Fire();
        Weapon.FireTimer = 0;
    } else {
        Weapon.FireTimer += Engine->FrameTime;
    }
}

void TMover::Fire() {
    if (!Engine || Engine->Full()) return;
    auto* bounce = new TBounce(Engine);
    bounce->WeaponType = Weapon.ID;
    bounce->Image = PictureOf(Engine->GEImages, int64_t{Weapon.ID} + 20);
    bounce->Direction = Direction;
    bounce->Shooter = this;
    const TFlightDirection& flight = FlightOf(Direction);
    bounce->X = TileX * TileSize + X + flight.MuzzleX;
    bounce->Y = TileY * TileSize + Y + flight.MuzzleY;
}

TPlayer::TPlayer(TEngine* engine) : TMover(engine) {
    FKind |= KindWalker;
}

void TPlayer::Update() {
    if (!Engine) return;
    const TDXInput* input = Engine->DXInput;
    const bool up = input && input->Has(isUp);
    const bool down = input && input->Has(isDown);
    const bool left = input && input->Has(isLeft);
    const bool right = input && input->Has(isRight);
    Moved = 0;
    if (up) Walk(dirUp, Y, TileY, -1);
    if (down) Walk(dirDown, Y, TileY, +1);
    if (left) Walk(dirLeft, X, TileX, -1);
    if (right) Walk(dirRight, X, TileX, +1);
    // The walks above set straight directions with their pictures; a diagonal then replaces
    // Direction alone. Up with right flies up-right but shows the picture for right, the later
    // walk.
    if (left && down) SetDirection(dirDownLeft);
    if (right && up) SetDirection(dirUpRight);
    if (right && down) SetDirection(dirDownRight);
    if (left && up) SetDirection(dirUpLeft);
    if (input && input->Has(isButton1)) TryFire();
    // The drawing of this tick already advanced the timer: take it back so that the walking
    // animation stands still while the player does.
    if (Moved == 0) AnimTimer -= Engine->FrameTime;
}

void TPlayer::Walk(uint8_t direction, int32_t& offset, int32_t& tile, int32_t sign) {
    SetDirection(direction);
    if (!CanMove(Direction)) return;
    const int32_t s = Engine->Step;
    offset += sign * s;
    // With a tile of 64 and a step of 4, an offset of 60 stays in the cell and 64 becomes 0 in the
    // next one; the other way, -60 stays and -64 crosses.
    if (sign < 0 ? offset < s - TileSize : offset > TileSize - s) {
        tile += sign;
        offset = 0;
    }
    Moved = 1;
}

void TPlayer::Draw() {
    if (!Engine || !Image) return;
    // Runs before the surface is fetched, so the timer advances even without one and Update can
    // take back the same FrameTime.
    if (StepAnimation(*Image, FrameCount, Frame, AnimTimer, Engine->AnimPeriod, Engine->FrameTime))
        Frame = 0;
    if (TSurface* surface = Engine->Surface())
        Image->Draw(*surface, ViewColumns / 2 * TileSize, ViewRows / 2 * TileSize, Frame);
}
