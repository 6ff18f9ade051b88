#include "app/Screenshot.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "platform/PictureFile.h"
#include "platform/Presentation.h"
#include "platform/Surface.h"
#include "platform/core/ByteStream.h"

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
    // Only an absolute path counts, as for every XDG folder.
    const std::string pictures = Variable("XDG_PICTURES_DIR");
    if (!pictures.empty() && pictures.front() == '/') return pictures;
    const std::string home = Variable("HOME");
    if (home.empty()) return "";
    return (fs::path(home) / "Pictures" / "kelvora").string();
}

std::string ScreenshotName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::strftime(name, sizeof name, "kelvora-%Y-%m-%d-%H%M%S.png", &local);
    return name;
}

bool SaveScreenshot(const TSurface& surface) {
    try {
        const std::string folder = ScreenshotFolder();
        if (folder.empty()) {
            std::cerr << "Screenshot not saved: neither XDG_PICTURES_DIR nor HOME is set\n";
            return false;
        }
        fs::create_directories(folder);
        const std::string name = ScreenshotName(std::time(nullptr));
        fs::path file = fs::path(folder) / name;
        const std::string stem = fs::path(name).stem().string();
        for (int n = 2; fs::exists(file); ++n) {
            if (n > MaxSameSecond) throw std::runtime_error("too many pictures this second");
            file = fs::path(folder) / (stem + "-" + std::to_string(n) + ".png");
        }
        WriteWholeFile(file.string(), EncodePng(ScreenArea(surface)));
        std::cerr << "Screenshot saved: " << file.string() << "\n";
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Screenshot not saved: " << e.what() << "\n";
    }
    return false;
}
