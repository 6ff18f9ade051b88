/*
 * Replays stored input files and built-in seeds through the fuzz targets and fails if one throws.
 * A file finds its target by the part of its name before the first dash, while a seed carries its
 * target's name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/Targets.h"

namespace {

std::filesystem::path RegressionDir() {
    // Without the variable the path is relative to the working directory, so the test must then
    // run from the source root.
    const char* source = std::getenv("GAME_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests" / "data" / "regressions";
}

// Every input that once broke a reader goes through its fuzz target again.
TEST(Regressions, ReplayEveryKeptInput) {
    const std::filesystem::path dir = RegressionDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        // Names without a dash select no target, so such files are skipped.
        if (!entry.is_regular_file() || file.find('-') == std::string::npos) continue;
        const TFuzzTarget target = FuzzTargetByName(file.substr(0, file.find('-')));
        ASSERT_NE(target, nullptr) << file;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NO_THROW(RunFuzzInput(target, bytes.data(), bytes.size())) << file;
        ++replayed;
    }
    // Without this, a directory holding no matching files would pass unnoticed.
    EXPECT_GT(replayed, 0);
}

TEST(Regressions, SeedsPassTheirTargets) {
    for (const auto& [name, bytes] : FuzzSeeds()) {
        const TFuzzTarget target = FuzzTargetByName(name);
        ASSERT_NE(target, nullptr) << name;
        EXPECT_NO_THROW(target(bytes.data(), bytes.size())) << name;
    }
}

} // namespace
