/*
 * Turns the command line into a TStartOptions and then settles which folders the platform uses.
 * Each entry of the option table carries a handler that writes into the caller's TStartOptions, or
 * returns an outcome with a text to show or an error. ChooseLocations reads the filled options, so
 * it belongs after the handlers have run.
 */
#include "app/CommandLine.h"

#include "app/Editions.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "platform/Form.h"
#include "platform/core/Locations.h"

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const without one would be private to this file.
const char* const ProgramVersion = GAME_VERSION;

namespace {

std::string HelpText() {
    // The table's handlers need some TStartOptions to refer to, so the help text builds its own
    // table over a throwaway one.
    TStartOptions unused;
    return UsageText(ProgramName, ProgramOptions(unused)) +
           "\nThe game reads data/ from the working folder, else from the program's folder, else\n"
           "from " GAME_INSTALLED_DATA ".\n"
           "Config.ini lives beside the program when that folder may be written, else in\n"
           "$XDG_CONFIG_HOME/kelvora/ (~/.config/kelvora/).\n"
           "After a crash the game up to it is in $XDG_STATE_HOME/kelvora/ "
           "(~/.local/state/kelvora/)\n"
           "as crash-YYYY-MM-DD-HHMMSS.uuuuuu-PID.kvr (the newest 50 are kept), to be played with\n"
           "--replay.\n";
}

// START changes only when the whole value is accepted, so a refused --scale leaves the earlier
// setting.
TOptionOutcome SetScale(TStartOptions& start, const char* value) {
    const std::string_view text = value;
    if (text == "auto") {
        start.Scale = DisplayScaleAuto;
        return {};
    }
    int scale = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // The end check refuses trailing characters: "3x" parses as 3 but stops before the x. "-1"
    // parses and fails the range, and an empty value or one too large for int comes back as an
    // error.
    if (error != std::errc() || end != text.data() + text.size() || scale < 1 ||
        scale > MaxDisplayScale)
        return TOptionOutcome::Error("--scale takes 1 to " + std::to_string(MaxDisplayScale) +
                                     " or auto, not '" + std::string(text) + "'");
    start.Scale = scale;
    return {};
}

TOptionOutcome SetDataFolder(TStartOptions& start, const char* value) {
    std::error_code ec;
    // Made absolute now, so a later change of working folder cannot redirect it. From
    // /opt/game/bin, "../data" becomes /opt/game/data; the ".." is removed by text alone, without
    // following links.
    const std::string folder = std::filesystem::absolute(value, ec).lexically_normal().string();
    if (ec || !Locations::IsFolder(folder))
        return TOptionOutcome::Error("no data folder " + (ec ? std::string(value) : folder));
    start.DataFolder = folder;
    return {};
}

} // namespace

// The handlers hold START by reference, so it must outlive the returned table. They assign
// plainly, so of --fullscreen and --window the one handled last wins.
std::vector<TCommandOption> ProgramOptions(TStartOptions& start) {
    // Static because the table takes its c_str(): a local string would be gone once the function
    // returned.
    static const std::string LanguageHelp =
        std::string("play in the language CODE (as de, de_DE, de-DE or de_DE.UTF-8): ") +
        EditionsHelp + "; without it the desktop's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)";
    return {
        {"help", nullptr, "show this help and exit",
         [](const char*) { return TOptionOutcome::Done(HelpText()); }},
        {"version", nullptr, "show the version and exit",
         [](const char*) {
             return TOptionOutcome::Done(std::string(ProgramName) + " " + ProgramVersion + "\n");
         }},
        {"data-dir", "DIR", "read the game's data files from DIR",
         [&start](const char* value) { return SetDataFolder(start, value); }},
        {"fullscreen", nullptr, "start in full screen (Alt+Enter switches)",
         [&start](const char*) {
             start.FullScreen = true;
             return TOptionOutcome{};
         }},
        {"window", nullptr, "start in a window (the default)",
         [&start](const char*) {
             start.FullScreen = false;
             return TOptionOutcome{};
         }},
        {"scale", "N|auto", "window 1 to 6 times the picture, or the most that fits",
         [&start](const char* value) { return SetScale(start, value); }},
        {"lang", "CODE", LanguageHelp.c_str(),
         [&start](const char* value) {
             start.Language = value;
             return TOptionOutcome{};
         }},
        {"record", "FILE", "record the game as it is played into FILE ('-': standard output)",
         [&start](const char* value) {
             start.RecordFile = value;
             return TOptionOutcome{};
         }},
        {"replay", "FILE", "play the recorded game in FILE back (Escape stops)",
         [&start](const char* value) {
             start.ReplayFile = value;
             return TOptionOutcome{};
         }},
    };
}

void ChooseLocations(const TStartOptions& start) {
    const std::string programFolder = Locations::ProgramFolder();
    // Relative to the program first, so that an installation moved elsewhere finds its data.
    const std::string installedNearby = programFolder + GAME_PROGRAM_TO_DATA;
    const bool installed = Locations::SameFolder(programFolder, GAME_INSTALLED_PROGRAM) ||
                           Locations::IsFolder(installedNearby);
    // Done before the early return below, so that --data-dir has no influence on where settings
    // go.
    Locations::UseSettingsFolder(
        Locations::ChooseSettingsFolder(programFolder, installed, ProgramName));
    // SetDataFolder has already checked this folder and made it absolute, so no search is needed.
    if (!start.DataFolder.empty()) {
        Locations::UseDataFolder(start.DataFolder);
        return;
    }
    // "data" is appended without a separator, so the program folder has to bring its trailing '/'.
    const Locations::TDataFolderChoice choice =
        Locations::ChooseDataFolder({programFolder + "data", installedNearby, GAME_INSTALLED_DATA});
    if (!choice.Found) {
        std::string tried;
        // Each folder brings its own leading space, which is why the format below has none after
        // "tried".
        for (const std::string& folder : choice.Tried)
            tried += " " + std::filesystem::absolute(folder).lexically_normal().string();
        std::fprintf(stderr, "%s: no data folder; tried%s\n", ProgramName, tried.c_str());
    }
    Locations::UseDataFolder(choice.Folder);
}
