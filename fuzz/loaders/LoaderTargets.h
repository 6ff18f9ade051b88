// Fuzz inputs for the loaders in front of the platform's libraries: picture lists, sound lists,
// the profile file and the font check. They need the whole platform (the mixer on SDL's silent
// audio device, the font renderer), unlike the data readers of Targets.h.
#pragma once
#include <string_view>

#include "fuzz/Targets.h"

// A picture list: loaded with every check, then each pattern drawn plain, stretched and turned.
void FuzzPictureList(const uint8_t* data, size_t size);
// A sound list: loaded with the wave checks, then every sound decoded and started by the mixer.
void FuzzSoundList(const uint8_t* data, size_t size);
// A profile file: a key written reads back, and every other key keeps its value.
void FuzzProfileFile(const uint8_t* data, size_t size);
// A font file: the check that decides whether it is registered.
void FuzzFontCheck(const uint8_t* data, size_t size);

// "picture_list", "sound_list", "profile_file", "font_check".
TFuzzTarget LoaderFuzzTargetByName(std::string_view name);

// Seeds from the built data folder: one list per picture and per sound, the font, and settings
// files; (target name, bytes).
std::vector<std::pair<std::string, std::vector<uint8_t>>>
LoaderFuzzSeeds(const std::string& dataDir);
