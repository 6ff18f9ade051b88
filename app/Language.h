// The language the game is played in. Czech, the game's own, reads everything from the data
// folder; another language reads the data folder's <language>/ first, and a file missing there
// is taken from the data folder itself, so a partial translation runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* CzechLanguage = "cs";

// The editions the data folder holds: Czech first, then each folder of it that holds its own
// program texts, by name.
std::vector<std::string> DataEditions();

// The edition a language code names, written as locales and browsers write it ("de", "de_DE",
// "de-DE", "de_DE.UTF-8", "DE"): the folder of its language and territory when the data has
// one, else of its language ("de" for "de_AT"); "cs" for Czech; "" when the data has neither.
std::string EditionFor(const std::string& code);

// The edition the environment asks for, read as gettext reads it: a C or POSIX locale (LC_ALL,
// else LC_MESSAGES, else LANG, else none) plays Czech as the game always did; otherwise the
// first of LANGUAGE's colon-separated list, then of the locale, that has an edition wins, and
// Czech when none has one. variable reads one variable ("" when unset).
std::string EditionFromEnvironment(const std::function<std::string(const char*)>& variable);
// The same, of the process's own environment.
std::string EditionFromEnvironment();

// "cs" (or "") is Czech; any other code needs its folder in the data folder, and there its
// program texts and item names (its program.dtx), which replace the Czech ones, and the code
// page of its texts, which every text drawn, measured or typed is then kept in. Raises an error
// for a language without a folder or without that file, and keeps Czech then.
void UseLanguage(const std::string& code);
// Why the code names no edition the data folder has ("" when it names one): a code that is no
// language's is refused, and one without its folder is told the editions there are.
std::string LanguageProblem(const std::string& code);
