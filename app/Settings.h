// The player settings record, copied whole between the game and the in-game layer.
#pragma once
#include <cstdint>

struct TGameSettings {
    int32_t MoveSpeed = 4;
    int32_t MoveLevel = 5;
    int32_t AnimSpeed = 150;
    int32_t AnimLevel = 5;
    bool Acceleration = true;
    bool FullScreen = false;
    bool ShowFrameRate = true;
    int32_t Wave = 0;
    int32_t WaveLevel = 5;
    int32_t Midi = 0;
    int32_t MidiLevel = 5;
};
