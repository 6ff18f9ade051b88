// A settings save on a disk that cannot make the new file durable. A program of its own: its
// stand-in for the C library's fsync reaches every call linked into it, the save's among them.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "tests/support/ScratchDir.h"

namespace {

// What the stand-in does: the file whose text it notes at each flush, and whether it fails as
// a disk with a write error does.
std::string Watched;
std::vector<std::string> TextsAtFlush;
bool FlushFails = false;

} // namespace

extern "C" int fsync(int fd) {
    if (!Watched.empty()) TextsAtFlush.push_back(ReadFileText(Watched));
    if (FlushFails) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

// The new file is flushed while the old one is still in place, and a flush that fails stops
// the save: the old file stays as it was, and the failure is reported.
TEST(IniFileFlush, TheNewFileIsDurableBeforeItReplacesTheOld) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    std::ofstream(file, std::ios::binary) << "[Settings]\r\nWave=3\r\n";
    Watched = file;
    TIniFile(file).WriteInteger("Settings", "Wave", 4);
    ASSERT_FALSE(TextsAtFlush.empty()) << "the save flushed nothing";
    EXPECT_EQ(TextsAtFlush.front(), "[Settings]\r\nWave=3\r\n");
    EXPECT_EQ(ReadFileText(file), "[Settings]\r\nWave=4\r\n");

    FlushFails = true;
    std::string message = "no error";
    try {
        TIniFile(file).WriteInteger("Settings", "Wave", 5);
    } catch (const EGameError& e) {
        message = e.what();
    }
    FlushFails = false;
    Watched.clear();
    EXPECT_EQ(message, "Unable to write to " + file);
    EXPECT_EQ(ReadFileText(file), "[Settings]\r\nWave=4\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1)
        << "the temporary file was left";
}

} // namespace
