// Small helpers of the platform tests: pictures from pixel lists and scratch folders.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/Picture.h"

inline TPictureItem MakePicture(int width, int height, std::initializer_list<uint16_t> pixels) {
    TPictureItem item;
    item.Picture.SetSize(width, height);
    std::copy(pixels.begin(), pixels.end(), item.Picture.Pixels().begin());
    item.Transparent = false;
    return item;
}

inline TSurface FilledSurface(int width, int height, uint16_t pixel) {
    TSurface s(width, height);
    std::fill(s.Pixels().begin(), s.Pixels().end(), pixel);
    return s;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TScratchDir {
public:
    TScratchDir() {
        Path = std::filesystem::temp_directory_path() /
               ("platform-test-" + std::to_string(getpid()) + "-" + std::to_string(Counter()++));
        std::filesystem::create_directories(Path);
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(Path, ec);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    std::filesystem::path Path;

private:
    static int& Counter() {
        static int counter = 0;
        return counter;
    }
};
