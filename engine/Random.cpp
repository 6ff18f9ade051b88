/*
 * Steps one shared seed by a linear congruential rule and scales it to the asked range.
 */
#include "engine/Random.h"

uint32_t RandomSeed = 0;

int32_t Random(int32_t range) {
    // Comes before the range check, so an empty range also uses up a number.
    RandomSeed = RandomSeed * 134775813u + 1u;
    if (range <= 0) return 0;
    const uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(range)) * RandomSeed;
    return static_cast<int32_t>(product >> 32);
}

void ResetRandom(uint32_t seed) {
    RandomSeed = seed;
}
