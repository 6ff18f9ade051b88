// A projectile: flies straight in one of eight directions, explodes at walls and at the first
// actor it hurts, plays its explosion strip and leaves the table.
#pragma once
#include <cstdint>

#include "engine/Actor.h"

class TMover;

// Per direction: the unit of one flight step, the muzzle offset from the shooter's map pixel
// position, and the angle of the flight picture in 256ths of a turn.
struct TFlightDirection {
    int8_t StepX;
    int8_t StepY;
    int16_t MuzzleX;
    int16_t MuzzleY;
    int16_t Angle;
};

inline constexpr TFlightDirection FlightDirections[8] = {
    {0, -1, 25, -12, 0}, {1, -1, 73, -13, 35}, {1, 0, 81, 1, 65},     {1, 1, 85, 32, 102},
    {0, 1, 40, 55, 127}, {-1, 1, 1, 43, 154},  {-1, 0, -16, 30, 193}, {-1, -1, -20, -1, 230},
};

// A direction outside 0..7 neither moves nor has a muzzle offset.
inline constexpr TFlightDirection NoFlight{0, 0, 0, 0, 0};
constexpr const TFlightDirection& FlightOf(uint8_t direction) {
    return direction < 8 ? FlightDirections[direction] : NoFlight;
}

inline constexpr int ExplosionPicture = 41;
inline constexpr int FirstFlightPicture = 20;

class TBounce : public TActorSprite {
public:
    explicit TBounce(TEngine* engine);

    void Draw() override;
    void Update() override;
    void Hit(TActor* target) override;

    // Whether the test box after one flight step at this speed stays off the walls around it.
    bool PathClear(int32_t speed) const;
    // The decor actor overlapping the projectile that comes last in the table, or none.
    TDecor* FindHit() const;
    void Explode();

    int32_t WeaponType = 0;
    uint8_t Direction = 0;
    TMover* Shooter = nullptr; // compared, never followed: the shooter may be gone
    int32_t Frame = 0;
    int32_t FrameCount = 0;
    int32_t AnimTimer = 0;
    uint8_t Animating = 0;
    uint8_t Exploded = 0;
};
