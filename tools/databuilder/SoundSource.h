// Sound lists from a TOML manifest: each sound a mix of synthesized tones, written as a short
// 22050 Hz, 16-bit mono WAVE.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Sound.h"

inline constexpr int SoundSampleRate = 22050;

std::vector<TWaveRecord> BuildSoundList(const std::string& manifestFile);

// A RIFF WAVE file of 16-bit mono samples.
std::vector<uint8_t> MakeWave(const std::vector<int16_t>& samples, int sampleRate);
