// The language the game is played in. Czech, the game's own, reads everything from the data
// folder; another language reads the data folder's <language>/ first, and a file missing there
// is taken from the data folder itself, so a partial translation still runs.
#pragma once
#include <string>

inline constexpr const char* CzechLanguage = "cs";

// "cs" (or "") is Czech; any other code needs its folder in the data folder. Takes the
// language's program texts and item names (its program.dtx) when it has them, the Czech ones
// otherwise. Raises an error for a language without a folder, and keeps Czech then.
void UseLanguage(const std::string& code);
