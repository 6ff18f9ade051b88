// The program's name, version and command-line options, and where it looks for its data and
// settings.
#pragma once
#include <string>
#include <vector>

#include "platform/core/CommandLine.h"

inline constexpr const char* ProgramName = "kelvora";
extern const char* const ProgramVersion;

// What the options ask of the start; the defaults are the start without options.
struct TStartOptions {
    std::string DataFolder; // absolute; empty: looked for
    bool FullScreen = false;
    int Scale = 1;          // of the window: 1 to MaxDisplayScale, or DisplayScaleAuto
    std::string Language;   // as given with --lang; empty: the desktop's
    std::string RecordFile; // the game is recorded into it
    std::string ReplayFile; // the recording played back instead of a game
};

// Each entry applies its value to START or hands it to the platform.
std::vector<TCommandOption> ProgramOptions(TStartOptions& start);

// The data folder (the one given, else the first that exists of the working folder's data/,
// the program's folder's, the installed one) and the settings folder, handed to the platform.
// Without any data folder the tried ones go to standard error and the installed one is used,
// so that the game's message names an absolute path.
void ChooseLocations(const TStartOptions& start);
