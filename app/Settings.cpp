#include "app/Game.h"
#include "platform/ErrorReport.h"
#include "platform/core/IniFile.h"
#include "platform/core/Locations.h"

namespace {
constexpr const char* Section = "Settings";

std::string SettingsFile() {
    return Locations::SettingsFolder() + "Config.ini";
}

// A boolean is an integer with 1 for true, 0 for false; anything but 0 is true.
bool ReadFlag(const TIniFile& ini, const char* key, bool current) {
    return ini.ReadInteger(Section, key, current ? 1 : 0) != 0;
}
} // namespace

void TGAME::LoadSettings() {
    const TIniFile ini(SettingsFile());
    // A file that cannot be read is named once; the defaults stay and it is not overwritten
    // unread.
    if (const std::string problem = ini.ReadProblem(); !problem.empty()) ReportError(problem);
    Settings.MoveSpeed = ini.ReadInteger(Section, "MoveSpeed", Settings.MoveSpeed);
    Settings.AnimSpeed = ini.ReadInteger(Section, "AnimSpeed", Settings.AnimSpeed);
    Settings.Wave = ini.ReadInteger(Section, "Wave", Settings.Wave);
    Settings.Midi = ini.ReadInteger(Section, "Midi", Settings.Midi);
    Settings.Acceleration = ReadFlag(ini, "Acceleration", Settings.Acceleration);
    Settings.FullScreen = ReadFlag(ini, "FullScreen", Settings.FullScreen);
    Settings.ShowFrameRate = ReadFlag(ini, "ShowFrameRate", Settings.ShowFrameRate);
}

void TGAME::SaveSettings() {
    Locations::PrepareSettingsFolder();
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // All seven in one replacement of the file: a save cut short leaves the old file whole.
    TIniFile(SettingsFile())
        .WriteStrings(Section, {{"MoveSpeed", std::to_string(Settings.MoveSpeed)},
                                {"AnimSpeed", std::to_string(Settings.AnimSpeed)},
                                {"Wave", std::to_string(Settings.Wave)},
                                {"Midi", std::to_string(Settings.Midi)},
                                {"Acceleration", flag(Settings.Acceleration)},
                                {"FullScreen", flag(Settings.FullScreen)},
                                {"ShowFrameRate", flag(Settings.ShowFrameRate)}});
}
