// The language the game is played in. Czech, the game's own, reads everything from the data
// folder; another language reads the data folder's <language>/ first, and a file missing there
// is taken from the data folder itself, so a partial translation still runs.
#pragma once
#include <string>

inline constexpr const char* CzechLanguage = "cs";

// "cs" (or "") is Czech; any other code needs its folder in the data folder, and there its
// program texts and item names (its program.dtx), which replace the Czech ones, and the code
// page of its texts, which every text drawn, measured or typed is then kept in. Raises an error
// for a language without a folder or without that file, and keeps Czech then.
void UseLanguage(const std::string& code);
// Why the code names no language the data folder has ("" when it names one): a name that is
// not one folder's is refused, and one without its folder is said to have none.
std::string LanguageProblem(const std::string& code);
