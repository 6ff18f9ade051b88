#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/SaveFile.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& file) {
    std::stringstream s;
    s << std::ifstream(file, std::ios::binary).rdbuf();
    return s.str();
}

std::string Save(const fs::path& file, const std::string& text) {
    return SaveFile(file.string(), text.data(), text.size());
}

// What stands at the path stays what it was: a link a link (relative or absolute, its target
// possibly missing), and a file keeps its permissions; only the contents change.
TEST(SaveFile, ALinkIsSavedThroughToItsTargetAndStaysALink) {
    TScratchDir dir;
    fs::create_directories(dir.Path / "kept");
    std::ofstream(dir.Path / "kept" / "real") << "old";
    fs::permissions(dir.Path / "kept" / "real", fs::perms::owner_read | fs::perms::owner_write);
    struct TCase {
        const char* Link;
        fs::path Target;  // what the link holds
        fs::path Reached; // the file it leads to
    } const cases[] = {
        {"relative", "kept/real", dir.Path / "kept" / "real"},
        {"absolute", dir.Path / "kept" / "real", dir.Path / "kept" / "real"},
        {"chain", "relative", dir.Path / "kept" / "real"},
        {"dangling", "kept/new", dir.Path / "kept" / "new"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Link);
        const fs::path link = dir.Path / c.Link;
        fs::create_symlink(c.Target, link);
        EXPECT_EQ(FollowLinks(link.string()), (fs::path(c.Reached)).string());
        EXPECT_EQ(Save(link, std::string("saved by ") + c.Link), "");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.Target);
        EXPECT_EQ(Contents(c.Reached), std::string("saved by ") + c.Link);
    }
    EXPECT_EQ(fs::status(dir.Path / "kept" / "real").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // Nothing but the two files was left in the target's folder, nothing beside the links.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path / "kept"), fs::directory_iterator()),
              2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 5);
}

// What cannot take a save says why, and is left as it was.
TEST(SaveFile, WhatCannotTakeASaveSaysWhyAndIsLeftAlone) {
    TScratchDir dir;
    std::ofstream(dir.Path / "locked") << "mine";
    fs::permissions(dir.Path / "locked", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(dir.Path / "folder");
    fs::create_directories(dir.Path / "shut");
    fs::permissions(dir.Path / "shut", fs::perms::owner_read | fs::perms::owner_exec);
    struct TCase {
        fs::path File;
        std::string Reason;
    } const cases[] = {
        {dir.Path / "locked", "it is read-only"},
        {dir.Path / "folder", "it is a folder"},
        {dir.Path / "nosuch" / "x.kvr", "the folder " + dir.File("nosuch") + " does not exist"},
        {dir.Path / "shut" / "x.kvr", "the folder " + dir.File("shut") + " is read-only"},
        {dir.Path / "locked" / "x.kvr", dir.File("locked") + " is not a folder"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(SaveProblem(c.File.string()), c.Reason);
        EXPECT_EQ(Save(c.File, "new"), c.Reason);
        std::string reason;
        EXPECT_EQ(OpenForWriting(c.File.string(), reason), -1);
        EXPECT_EQ(reason, c.Reason);
    }
    EXPECT_EQ(Contents(dir.Path / "locked"), "mine");
    EXPECT_TRUE(fs::is_empty(dir.Path / "shut"));
}

// A device or FIFO is written as it is, not replaced by a regular file; a FIFO that nothing
// reads is refused rather than waited on.
TEST(SaveFile, ADeviceOrFifoIsWrittenDirectly) {
    TScratchDir dir;
    EXPECT_EQ(Save("/dev/null", "gone"), "");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_NE(Save("/dev/full", "nowhere"), "");

    const fs::path fifo = dir.Path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Save(fifo, "unread"), "nothing reads from it");
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Save(fifo, "through the pipe"), "");
    char got[64] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 16);
    EXPECT_STREQ(got, "through the pipe");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A pipe named through /proc (as /dev/stdout names a shell's pipe): its link names no path.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(Save("/proc/self/fd/" + std::to_string(ends[1]), "piped"), "");
    char piped[16] = {};
    EXPECT_EQ(read(ends[0], piped, sizeof piped), 5);
    EXPECT_STREQ(piped, "piped");
    close(ends[0]);
    close(ends[1]);

    // Opened to be written as it goes, a regular file is emptied first.
    std::ofstream(dir.Path / "old.kvr") << "an older recording";
    std::string reason;
    const int fd = OpenForWriting(dir.File("old.kvr"), reason);
    ASSERT_GE(fd, 0) << reason;
    EXPECT_TRUE(WriteFully(fd, "new", 3));
    close(fd);
    EXPECT_EQ(Contents(dir.Path / "old.kvr"), "new");
}

} // namespace
