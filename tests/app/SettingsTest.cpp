/*
 * Checks how game settings travel between the ini file and Game->Settings. A test puts raw text on
 * disk with Write or changes the fields in memory, calls the game's load or save, then looks at
 * the fields, the file text or the reported errors. Load clears the fields first, so what it
 * returns comes from the file or from the defaults. The last test builds a new form instead,
 * because it is about the settings a game picks up while starting.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ErrorReport.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "tests/support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public GameTest {
protected:
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on. Earlier content is truncated.
    void Write(const std::string& text) { std::ofstream(File) << text; }
    // A missing file and an empty one both come back as an empty string.
    std::string Read() const {
        std::stringstream s;
        s << std::ifstream(File).rdbuf();
        return s.str();
    }
    TGameSettings Load() {
        // Without this reset a value left by an earlier case or by a save in the same test could
        // pass for one read from the file.
        Game->Settings = TGameSettings{};
        Game->LoadSettings();
        return Game->Settings;
    }
    const std::string File = SettingsFile();
};

// Reading keeps the defaults for what is missing or not a number.
TEST_F(SettingsTest, ReadingKeepsTheDefaultsForWhatIsMissingOrNotANumber) {
    // The values are what Load must return. 4, 150, 0, true, false, true are the defaults, and a
    // case differs only where its text holds a usable value: 0x10 gives 16, 0X1f gives 31, and
    // FullScreen=5 counts as true.
    struct TCase {
        const char* File; // nullptr: no file
        int32_t MoveSpeed, AnimSpeed, Wave;
        bool Acceleration, FullScreen, ShowFrameRate;
    } cases[] = {
        {nullptr, 4, 150, 0, true, false, true},
        {"[Settings]\nShowFrameRate=0\n", 4, 150, 0, true, false, false},
        {"[Settings]\nMoveSpeed=0x10\nAnimSpeed=0X1f\n", 16, 31, 0, true, false, true},
        {"[Settings]\nMoveSpeed=abc\nAnimSpeed=\nWave=-3\n", 4, 150, -3, true, false, true},
        {"[Settings]\nFullScreen=5\nAcceleration=0\n", 4, 150, 0, false, true, true},
        {"[Other]\nMoveSpeed=9\n", 4, 150, 0, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File ? c.File : "(no file)");
        // Removes the previous case's file so that the nullptr case really runs without one.
        // Removing a file that does not exist is no error.
        fs::remove(File);
        if (c.File) Write(c.File);
        const TGameSettings s = Load();
        EXPECT_EQ(s.MoveSpeed, c.MoveSpeed);
        EXPECT_EQ(s.AnimSpeed, c.AnimSpeed);
        EXPECT_EQ(s.Wave, c.Wave);
        EXPECT_EQ(s.Midi, 0);
        EXPECT_EQ(s.Acceleration, c.Acceleration);
        EXPECT_EQ(s.FullScreen, c.FullScreen);
        EXPECT_EQ(s.ShowFrameRate, c.ShowFrameRate);
        EXPECT_EQ(s.MoveLevel, 5);
    }
}

// Saving writes the seven keys, not the levels; the first save creates the file.
TEST_F(SettingsTest, SavingWritesTheSevenKeysAndCreatesTheFile) {
    // Makes sure that the file read below was created by SaveSettings.
    ASSERT_FALSE(fs::exists(File));
    Game->Settings.MoveSpeed = 7;
    Game->Settings.AnimSpeed = 99;
    Game->Settings.Wave = 2;
    Game->Settings.Midi = 3;
    Game->Settings.Acceleration = false;
    Game->Settings.FullScreen = true;
    Game->Settings.ShowFrameRate = false;
    // Both levels get values other than their default 5, so finding 5 again after the reload shows
    // that they were not stored.
    Game->Settings.MoveLevel = 9;
    Game->Settings.WaveLevel = 1;
    Game->SaveSettings();
    const std::string text = Read();
    for (const char* line : {"MoveSpeed=7", "AnimSpeed=99", "Wave=2", "Midi=3", "Acceleration=0",
                             "FullScreen=1", "ShowFrameRate=0"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("Level"), std::string::npos);

    const TGameSettings saved = Load();
    EXPECT_EQ(saved.MoveSpeed, 7);
    EXPECT_EQ(saved.AnimSpeed, 99);
    EXPECT_FALSE(saved.Acceleration);
    EXPECT_TRUE(saved.FullScreen);
    EXPECT_EQ(saved.MoveLevel, 5);
    EXPECT_EQ(saved.WaveLevel, 5);
}

TEST_F(SettingsTest, AReadOnlyFileIsReportedAndKeptAsItWas) {
    Write("[Settings]\nMoveSpeed=1\n");
    // Replaces the whole permission set, which takes the write right away from the owner too.
    fs::permissions(File, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        Game->SaveSettings();
        FAIL() << "no error";
    } catch (const EGameError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + File);
    }
    // The old text must survive whole: a save that emptied the file before failing would show
    // here.
    EXPECT_EQ(Read(), "[Settings]\nMoveSpeed=1\n");
}

// A Config.ini linked from elsewhere (as dotfiles managers keep it) is saved where it leads: the
// link stays a link, the target gets the keys and keeps its permissions.
TEST_F(SettingsTest, ASavedLinkStaysALinkAndItsTargetGetsTheSave) {
    const fs::path kept = fs::path(File).parent_path() / "dotfiles";
    fs::create_directories(kept);
    const fs::path target = kept / "Config.ini";
    std::ofstream(target) << "[Settings]\nMoveSpeed=1\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(File);
    // A relative link is resolved from the folder that holds it, not from the working folder. The
    // remove above is needed because create_symlink fails on an existing name.
    fs::create_symlink("dotfiles/Config.ini", File);
    Game->Settings.MoveSpeed = 7;
    Game->SaveSettings();
    // Renaming a fresh file over File would turn the link into a plain file and leave the target
    // with its old MoveSpeed=1.
    EXPECT_TRUE(fs::is_symlink(File));
    EXPECT_EQ(fs::read_symlink(File), "dotfiles/Config.ini");
    std::stringstream saved;
    saved << std::ifstream(target).rdbuf();
    EXPECT_NE(saved.str().find("MoveSpeed=7\n"), std::string::npos) << saved.str();
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // No temporary is left beside either.
    EXPECT_EQ(std::distance(fs::directory_iterator(kept), fs::directory_iterator()), 1);
    fs::remove(File);
    fs::remove_all(kept);
}

// A file too large to be settings is named once; the defaults stay and it is not replaced.
TEST_F(SettingsTest, AFileTooLargeIsNamedAndNotReplaced) {
    // The two lines of text put the file 23 bytes over the limit. They are valid, so loading 4
    // instead of 1 shows that the content was ignored.
    const std::string huge =
        "[Settings]\nMoveSpeed=1\n" + std::string(TIniFile::MaxFileBytes, '\n');
    Write(huge);
    // Drops errors reported earlier, so that the list compared below holds just those of this
    // load.
    TakeReportedErrors();
    EXPECT_EQ(Load().MoveSpeed, 4);
    EXPECT_EQ(TakeReportedErrors(),
              std::vector<std::string>{"Settings file " + File + " is larger than 1 MB: ignored"});
    EXPECT_THROW(Game->SaveSettings(), EGameError);
    EXPECT_EQ(fs::file_size(File), huge.size());
}

// A hidden frame rate is hidden from the first frame; FullScreen does not switch at start.
TEST_F(SettingsTest, AHiddenFrameRateIsHiddenFromTheFirstFrame) {
    // The old form goes before the new one is made; assigning make_unique alone would have both
    // alive for a moment. The file must be written before the first Frame, after which the game is
    // expected to exist.
    Form.reset();
    Write("[Settings]\nShowFrameRate=0\nFullScreen=1\n");
    Form = std::make_unique<TF>();
    Form->DXTimer.FixFrameRate(100);
    Form->FormShow();
    Frame();
    ASSERT_NE(Game, nullptr);
    EXPECT_FALSE(Game->Settings.ShowFrameRate);
    EXPECT_TRUE(Game->Settings.FullScreen);
    EXPECT_EQ(Form->DxDraw.Options & doFullScreen, 0u);
    const TSurface& s = Form->DxDraw.Surface;
    int red = 0;
    // This corner is where the frame rate is printed in pure red, so one matching pixel means that
    // it was drawn.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            red += s.Pixel(x, y) == ColorToRGB565(RGB(255, 0, 0));
    EXPECT_EQ(red, 0);
}

} // namespace
