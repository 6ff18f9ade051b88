#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "tests/support/ScratchDir.h"

namespace {

void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

TEST(IniFile, ReadsIntegersAndBooleansWithTheirDefaults) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    struct {
        const char* Text;
        int Integer; // read with the default 4
        bool Bool;   // read with the default false
    } const cases[] = {
        {"0x10", 16, true},
        {"0X1f", 31, true},
        {"16", 16, true},
        {"-7", -7, true},
        {"  42  ", 42, true},
        {"5", 5, true},
        {"0", 0, false},
        {"abc", 4, false},
        {"12abc", 4, false},
        {"", 4, false},
        {"0x", 4, false},
        {"0xG1", 4, false},
        {"0xFFFFFFFF", -1, true},
        {"99999999999", 4, false},
        {"2147483647", 2147483647, true},
        {"-2147483648", INT32_MIN, true},
        {"\"8\"", 8, true},
        {"$10", 16, true},
    };
    for (const auto& c : cases) {
        WriteText(file, std::string("[Other]\r\nMoveSpeed=1\r\n[Settings]\r\nMoveSpeed=") + c.Text +
                            "\r\n");
        const TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("Settings", "MoveSpeed", 4), c.Integer) << c.Text;
        EXPECT_EQ(ini.ReadBool("settings", "movespeed", false), c.Bool) << c.Text;
    }
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("Settings", "AnimSpeed", 150), 150);
    EXPECT_TRUE(ini.ReadBool("Settings", "ShowFrameRate", true));
    EXPECT_EQ(ini.ReadString("Nowhere", "MoveSpeed", "x"), "x");

    const TIniFile none(dir.File("missing.ini"));
    EXPECT_EQ(none.ReadInteger("Settings", "MoveSpeed", 4), 4);
    EXPECT_TRUE(none.ReadBool("Settings", "ShowFrameRate", true));
    EXPECT_FALSE(none.ReadBool("Settings", "FullScreen", false));
}

TEST(IniFile, WritingAKeyKeepsEveryOtherLine) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    WriteText(file, "; kept comment\r\n[Settings]\r\nMoveSpeed=4\r\nodd line\r\nWave=0\r\n\r\n"
                    "[Other]\r\nMoveSpeed=9\r\n");
    TIniFile ini(file);
    ini.WriteInteger("settings", "movespeed", 16); // replaced in place
    ini.WriteBool("Settings", "FullScreen", true); // added after the section's last line
    ini.WriteString("New", "Key", "a\nb");         // a new section at the end, on one line
    EXPECT_EQ(ReadFileText(file),
              "; kept comment\r\n[Settings]\r\nmovespeed=16\r\nodd line\r\nWave=0\r\n"
              "FullScreen=1\r\n\r\n[Other]\r\nMoveSpeed=9\r\n[New]\r\nKey=a b\r\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "MoveSpeed", 0), 16);
    EXPECT_EQ(ini.ReadInteger("Other", "MoveSpeed", 0), 9);

    // A file made elsewhere with plain line ends keeps them; a missing file is created.
    WriteText(file, "[Settings]\nWave=1");
    ini.WriteInteger("Settings", "Midi", 2);
    EXPECT_EQ(ReadFileText(file), "[Settings]\nWave=1\nMidi=2\n");
    TIniFile fresh(dir.File("fresh.ini"));
    fresh.WriteInteger("Settings", "Wave", 0);
    EXPECT_EQ(ReadFileText(dir.File("fresh.ini")), "[Settings]\r\nWave=0\r\n");
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 2);
}

TEST(IniFile, ReadOnlyFileIsNotWritten) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    WriteText(file, "[Settings]\r\nWave=3\r\n");
    chmod(file.c_str(), 0444);
    TIniFile ini(file);
    try {
        ini.WriteInteger("Settings", "Wave", 4);
        FAIL() << "written";
    } catch (const EGameError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + file);
    }
    EXPECT_EQ(ReadFileText(file), "[Settings]\r\nWave=3\r\n");
    // A folder that cannot be written to fails the same way.
    TIniFile inFolder(dir.File("sub/none/Config.ini"));
    EXPECT_THROW(inFolder.WriteInteger("Settings", "Wave", 1), EGameError);
}

// Files edited by hand or by other programs: each reads as the lines it holds and is written
// back with the same lines, one line end each and its byte-order mark kept once.
TEST(IniFile, MarksAndLineEndsReadAndWriteConsistently) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    struct {
        const char* What;
        const char* Text;
        const char* Written; // after Wave=4
    } const cases[] = {
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[Settings]\r\nWave=3\r\nMidi=1\r\n",
         "\xEF\xBB\xBF[Settings]\r\nWave=4\r\nMidi=1\r\n"},
        {"several carriage returns", "[Settings]\r\r\nWave=3\r\r\r\nMidi=1\r\r\n",
         "[Settings]\r\nWave=4\r\nMidi=1\r\n"},
        {"plain line ends, one mark", "\xEF\xBB\xBF[Settings]\nWave=3\nMidi=1\n",
         "\xEF\xBB\xBF[Settings]\nWave=4\nMidi=1\n"},
    };
    for (const auto& c : cases) {
        WriteText(file, c.Text);
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("Settings", "Wave", 0), 3) << c.What;
        EXPECT_EQ(ini.ReadInteger("Settings", "Midi", 0), 1) << c.What;
        ini.WriteInteger("Settings", "Wave", 4);
        EXPECT_EQ(ReadFileText(file), c.Written) << c.What;
        EXPECT_EQ(TIniFile(file).ReadInteger("Settings", "Wave", 0), 4) << c.What;
    }
}

// A file that is not read whole is not written either: the defaults are used, the reason is
// given, and the file stays as it was. Neither a FIFO nor a huge file holds the reader up.
TEST(IniFile, FilesThatCannotBeReadWholeAreLeftAlone) {
    TScratchDir dir;
    // A name in Czech letters, as a player's home folder may have: named in the code page.
    const std::string folder = dir.File("P\xC5\x99\xC3\xAD"
                                        "klad");
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/Config.ini";
    const std::string shown = FileNameToCp1250(file);
    ASSERT_EQ(shown, dir.Name() + "/P\xF8\xED"
                                  "klad/Config.ini");
    struct {
        const char* What;
        std::function<void()> Make;
        std::string Problem;
    } const cases[] = {
        {"over 1 MB",
         [&] {
             WriteText(file,
                       "[Settings]\r\nWave=3\r\n" + std::string(TIniFile::MaxFileBytes, '\n'));
         },
         "Settings file " + shown + " is larger than 1 MB: ignored"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "Cannot open file " + shown},
        {"a folder", [&] { std::filesystem::create_directory(file); }, "Cannot open file " + shown},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(file);
        c.Make();
        const auto before = std::filesystem::status(file).type();
        const uintmax_t size =
            before == std::filesystem::file_type::regular ? std::filesystem::file_size(file) : 0;
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("Settings", "Wave", 7), 7) << c.What;
        EXPECT_EQ(ini.ReadProblem(), c.Problem) << c.What;
        try {
            ini.WriteInteger("Settings", "Wave", 4);
            ADD_FAILURE() << c.What << ": written";
        } catch (const EGameError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + shown) << c.What;
        }
        EXPECT_EQ(std::filesystem::status(file).type(), before) << c.What;
        if (size) {
            EXPECT_EQ(std::filesystem::file_size(file), size) << c.What;
        }
    }
    std::filesystem::remove_all(file);
    EXPECT_EQ(TIniFile(file).ReadProblem(), ""); // a missing file is no problem
}

// A settings folder whose path runs through a regular file holds no settings file: that is a
// missing file, read as the defaults without a problem; the save then says it cannot write.
TEST(IniFile, APathThroughARegularFileIsAMissingFile) {
    TScratchDir dir;
    WriteText(dir.File("a-file"), "x");
    const std::string file = dir.File("a-file/kelvora/Config.ini");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("Settings", "Wave", 7), 7);
    EXPECT_EQ(ini.ReadProblem(), "");
    EXPECT_THROW(ini.WriteInteger("Settings", "Wave", 4), EGameError);
}

// A file just under the reader's limit that a save would take past it: the save is refused and
// the file stays as it was, still read at the next start. One that ends at the limit is written.
TEST(IniFile, ASaveNeverWritesAFileTheReaderWouldRefuse) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    const std::string head = "[Settings]\r\nWave=3\r\n";
    const std::string filler = "; " + std::string(TIniFile::MaxFileBytes - head.size() - 10, 'x');
    const std::string text = head + filler + "\r\n";
    ASSERT_LT(text.size(), TIniFile::MaxFileBytes);
    WriteText(file, text);
    TIniFile ini(file);
    ASSERT_EQ(ini.ReadProblem(), "");
    try {
        ini.WriteString("Settings", "Name", "a name too long for the room that is left");
        ADD_FAILURE() << "written";
    } catch (const EGameError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + file);
    }
    EXPECT_EQ(ReadFileText(file), text);
    EXPECT_EQ(TIniFile(file).ReadInteger("Settings", "Wave", 7), 3);

    const size_t room = TIniFile::MaxFileBytes - text.size();
    ini.WriteString("Settings", "N", std::string(room - std::string("N=\r\n").size(), 'n'));
    EXPECT_EQ(std::filesystem::file_size(file), TIniFile::MaxFileBytes);
    EXPECT_EQ(TIniFile(file).ReadProblem(), "");
}

// What saves cut short left beside the file is removed by the next save; nothing else is.
TEST(IniFile, ASaveRemovesTheTemporariesOfEarlierSaves) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    WriteText(file, "[Settings]\r\nWave=3\r\n");
    for (const char* stale : {"Config.ini.a1B2c3", "Config.ini.ZZZZZZ"})
        WriteText(dir.File(stale), "[Settings]\r\n");
    const char* kept[] = {"Config.ini.tmp", "Config.ini.a1B2c3d", "Config.ini.a1-2c3",
                          "Other.ini.a1B2c3", "Config.ini.bak"};
    for (const char* name : kept)
        WriteText(dir.File(name), "mine");
    std::filesystem::create_directory(dir.File("Config.ini.folder"));
    TIniFile(file).WriteInteger("Settings", "Wave", 4);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path))
        left.insert(entry.path().filename().string());
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert({"Config.ini", "Config.ini.folder"});
    EXPECT_EQ(left, expected);
}

// Killed at any moment of a save, the file is the old one or the new one, whole; a temporary
// file a kill leaves behind goes with the next save.
TEST(IniFile, AKilledSaveLeavesTheOldOrTheNewFile) {
    TScratchDir dir;
    const std::string file = dir.File("Config.ini");
    const auto entries = [](int value) {
        TIniFile::TEntries e;
        for (const char* key : {"MoveSpeed", "AnimSpeed", "Wave", "Midi", "Acceleration",
                                "FullScreen", "ShowFrameRate"})
            e.emplace_back(key, std::to_string(value));
        return e;
    };
    const auto saved = [&](int value) {
        std::string text = "[Settings]\r\n";
        for (const auto& [key, v] : entries(value))
            text += key + "=" + v + "\r\n";
        return text;
    };
    TIniFile(file).WriteStrings("Settings", entries(0));
    constexpr int Kills = 60;
    std::mt19937 random(12345);
    int leftovers = 0;
    for (int round = 0; round < Kills; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int value = 1;; value = 3 - value) // 1, 2, 1, ...
                    TIniFile(file).WriteStrings("Settings", entries(value));
            } catch (...) {
            }
            _exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
        const std::string text = ReadFileText(file);
        EXPECT_TRUE(text == saved(0) || text == saved(1) || text == saved(2))
            << "kill " << round << " left:\n"
            << text;
        leftovers += static_cast<int>(std::distance(std::filesystem::directory_iterator(dir.Path),
                                                    std::filesystem::directory_iterator{})) -
                     1;
        TIniFile(file).WriteStrings("Settings", entries(0));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path),
                                std::filesystem::directory_iterator{}),
                  1)
            << "kill " << round;
    }
    std::cout << Kills << " kills, " << leftovers << " temporary files left, each removed\n";
}
