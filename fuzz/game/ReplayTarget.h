// The replay played into the game, not only read: a decoded recording drives the headless game
// for a bounded number of ticks. Needs the built data folder, named by GAME_FUZZ_DATA.
#pragma once
#include <string_view>

#include "fuzz/Targets.h"

// A recording that reads is replayed from its recorded start (settings, random seed, full
// screen) for at most MaxFuzzReplayTicks ticks; the game's own errors are outcomes, a crash or
// a sanitizer's report a finding.
void FuzzGameReplay(const uint8_t* data, size_t size);

// "game_replay".
TFuzzTarget GameFuzzTargetByName(std::string_view name);
