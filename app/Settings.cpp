#include "app/Game.h"
#include "platform/Application.h"
#include "platform/IniFile.h"

namespace {
constexpr const char* Section = "Settings";

std::string SettingsFile() {
    return Application::ExeDir() + "Config.ini";
}

// A boolean is an integer with 1 for true, 0 for false; anything but 0 is true.
bool ReadFlag(const TIniFile& ini, const char* key, bool current) {
    return ini.ReadInteger(Section, key, current ? 1 : 0) != 0;
}
} // namespace

void TGAME::LoadSettings() {
    const TIniFile ini(SettingsFile());
    Settings.MoveSpeed = ini.ReadInteger(Section, "MoveSpeed", Settings.MoveSpeed);
    Settings.AnimSpeed = ini.ReadInteger(Section, "AnimSpeed", Settings.AnimSpeed);
    Settings.Wave = ini.ReadInteger(Section, "Wave", Settings.Wave);
    Settings.Midi = ini.ReadInteger(Section, "Midi", Settings.Midi);
    Settings.Acceleration = ReadFlag(ini, "Acceleration", Settings.Acceleration);
    Settings.FullScreen = ReadFlag(ini, "FullScreen", Settings.FullScreen);
    Settings.ShowFrameRate = ReadFlag(ini, "ShowFrameRate", Settings.ShowFrameRate);
}

void TGAME::SaveSettings() {
    TIniFile ini(SettingsFile());
    ini.WriteInteger(Section, "MoveSpeed", Settings.MoveSpeed);
    ini.WriteInteger(Section, "AnimSpeed", Settings.AnimSpeed);
    ini.WriteInteger(Section, "Wave", Settings.Wave);
    ini.WriteInteger(Section, "Midi", Settings.Midi);
    ini.WriteString(Section, "Acceleration", Settings.Acceleration ? "1" : "0");
    ini.WriteString(Section, "FullScreen", Settings.FullScreen ? "1" : "0");
    ini.WriteString(Section, "ShowFrameRate", Settings.ShowFrameRate ? "1" : "0");
}
