#include "app/Screenshot.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/PictureFile.h"
#include "platform/Presentation.h"
#include "platform/Surface.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Locations.h"

namespace fs = std::filesystem;

namespace {
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
// Pictures taken within one second get a counter after the time.
constexpr int MaxSameSecond = 100;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A user-dirs file is a few lines; anything far larger is not one.
constexpr size_t MaxUserDirsBytes = 64 * 1024;

// The value of one assignment of a user-dirs file, as the shell that sources it reads it: in
// double quotes, with backslash escapes and $HOME or ${HOME} expanded, or up to a blank or #.
std::string ShellValue(std::string_view text, const std::string& home) {
    std::string value;
    const bool quoted = !text.empty() && text.front() == '"';
    for (size_t i = quoted ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted ? c == '"' : (c == ' ' || c == '\t' || c == '#')) break;
        if (c == '\\' && i + 1 < text.size()) {
            value += text[++i];
        } else if (text.substr(i, 7) == "${HOME}") {
            value += home;
            i += 6;
        } else if (text.substr(i, 5) == "$HOME") {
            value += home;
            i += 4;
        } else {
            value += c;
        }
    }
    return value;
}

// XDG_PICTURES_DIR as the desktop's user-dirs file names it (the last assignment counts, as in
// the shell); "" without one, and for $HOME itself, which the file uses for a folder turned off.
std::string UserDirsPictures(const std::string& home) {
    const std::string config = Locations::UserFolder("XDG_CONFIG_HOME", ".config");
    if (config.empty()) return "";
    std::vector<uint8_t> bytes;
    if (ReadRegularFile(config + "/user-dirs.dirs", MaxUserDirsBytes, bytes) != TFileRead::Ok)
        return "";
    constexpr std::string_view assignment = "XDG_PICTURES_DIR=";
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string pictures;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.substr(0, assignment.size()) == assignment)
            pictures = ShellValue(line.substr(assignment.size()), home);
    }
    const bool turnedOff =
        fs::path(pictures).lexically_normal() / "" == fs::path(home).lexically_normal() / "";
    return turnedOff ? "" : pictures;
}

// The screen's area in the window's own colours, black where the surface is smaller.
TRgbaImage ScreenArea(const TSurface& surface) {
    TSurface area(ScreenWidth, ScreenHeight);
    const int width = std::min(ScreenWidth, surface.Width());
    for (int y = 0; y < std::min(ScreenHeight, surface.Height()); ++y)
        std::copy_n(surface.Row(y), width, area.Row(y));
    return TRgbaImage{ScreenWidth, ScreenHeight, PresentedRgba(area, ScreenRect)};
}
} // namespace

std::string ScreenshotFolder() {
    const std::string home = Locations::HomeFolder();
    // The desktop's pictures folder, from the environment, else from the file that desktops keep
    // it in; only an absolute path counts, as for every XDG folder.
    for (const std::string& pictures : {Variable("XDG_PICTURES_DIR"), UserDirsPictures(home)})
        if (!pictures.empty() && pictures.front() == '/') return pictures;
    if (home.empty()) return "";
    return (fs::path(home) / "Pictures" / "kelvora").string();
}

std::vector<uint8_t> ScreenPng(const TSurface& surface) {
    return EncodePng(ScreenArea(surface));
}

std::string ScreenshotName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::strftime(name, sizeof name, "kelvora-%Y-%m-%d-%H%M%S.png", &local);
    return name;
}

bool SaveScreenshot(const TSurface& surface) {
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) {
        std::cerr << "Screenshot not saved: neither XDG_PICTURES_DIR nor HOME is set\n";
        return false;
    }
    try {
        fs::create_directories(folder);
        const std::string name = ScreenshotName(std::time(nullptr));
        fs::path file = fs::path(folder) / name;
        const std::string stem = fs::path(name).stem().string();
        for (int n = 2; fs::exists(file); ++n) {
            if (n > MaxSameSecond) throw std::runtime_error("too many pictures this second");
            file = fs::path(folder) / (stem + "-" + std::to_string(n) + ".png");
        }
        WriteWholeFile(file.string(), ScreenPng(surface));
        std::cerr << "Screenshot saved: " << file.string() << "\n";
        return true;
    } catch (const fs::filesystem_error& e) {
        // One line naming the folder; the library's own text repeats paths in brackets.
        std::cerr << "Screenshot not saved in " << folder << ": " << e.code().message() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "Screenshot not saved in " << folder << ": " << e.what() << "\n";
    }
    return false;
}
