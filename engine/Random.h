// The program-wide pseudo-random generator: one 32-bit seed, 0 at start, never reseeded by the
// game, so every run places the mission's enemies on the same cells.
#pragma once
#include <cstdint>

extern uint32_t RandomSeed;

// A number from 0 to range-1: the seed advances by seed * 134775813 + 1 (mod 2^32) and the result
// is the upper half of the 64-bit product range * seed. A range of 0 or less gives 0.
int32_t Random(int32_t range);

// Back to the state at program start; for tests.
void ResetRandom(uint32_t seed = 0);
