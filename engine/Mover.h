// Movers: decor actors that face one of eight directions and fire; the enemies that stand and
// wait, and the player steered by the input state set.
#pragma once
#include <cstdint>

#include "engine/Actor.h"
#include "ingame/Items.h"

// 0 up, then clockwise to 7 up-left; up is towards smaller map rows.
enum : uint8_t {
    dirUp,
    dirUpRight,
    dirRight,
    dirDownRight,
    dirDown,
    dirDownLeft,
    dirLeft,
    dirUpLeft
};

class TMover : public TDecor {
public:
    explicit TMover(TEngine* engine) : TDecor(engine) {}

    // Creates one projectile flying in Direction from the muzzle; nothing while the table is full.
    virtual void Fire();

    // Even directions also take their picture; diagonal ones keep the current one.
    void SetDirection(uint8_t d);
    void SetImageBase(int32_t v);
    // Whether one step in direction d keeps the feet off every wall.
    bool CanMove(uint8_t d) const;
    // Fires once the weapon's interval has passed; a weapon without a rate never fires.
    void TryFire();

    uint8_t Direction = 0;
    uint8_t Moved = 0;
    TWeapon Weapon{};
};

class TEnemy : public TMover {
public:
    using TMover::TMover;
    void Update() override { Moved = 1; }
};

class TPlayer : public TMover {
public:
    explicit TPlayer(TEngine* engine);
    void Draw() override;
    void Update() override;

private:
    // Turns to a straight direction and, where the way is free, steps the offset inside the cell
    // by the engine's step towards sign (-1 or +1); past the cell's edge the player stands at the
    // origin of the next cell.
    void Walk(uint8_t direction, int32_t& offset, int32_t& tile, int32_t sign);
};
