#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "tests/support/ScratchDir.h"

namespace {

void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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
    EXPECT_EQ(ReadText(file),
              "; kept comment\r\n[Settings]\r\nmovespeed=16\r\nodd line\r\nWave=0\r\n"
              "FullScreen=1\r\n\r\n[Other]\r\nMoveSpeed=9\r\n[New]\r\nKey=a b\r\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "MoveSpeed", 0), 16);
    EXPECT_EQ(ini.ReadInteger("Other", "MoveSpeed", 0), 9);

    // A file made elsewhere with plain line ends keeps them; a missing file is created.
    WriteText(file, "[Settings]\nWave=1");
    ini.WriteInteger("Settings", "Midi", 2);
    EXPECT_EQ(ReadText(file), "[Settings]\nWave=1\nMidi=2\n");
    TIniFile fresh(dir.File("fresh.ini"));
    fresh.WriteInteger("Settings", "Wave", 0);
    EXPECT_EQ(ReadText(dir.File("fresh.ini")), "[Settings]\r\nWave=0\r\n");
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
    EXPECT_EQ(ReadText(file), "[Settings]\r\nWave=3\r\n");
    // A folder that cannot be written to fails the same way.
    TIniFile inFolder(dir.File("sub/none/Config.ini"));
    EXPECT_THROW(inFolder.WriteInteger("Settings", "Wave", 1), EGameError);
}
