/*
 * Checks where the screenshot key puts its pictures, what it calls them and what they contain. The
 * folder tests steer ScreenshotFolder through environment variables and a user-dirs.dirs file; the
 * key tests call the form's key handler and then look at the files, at stderr and at the game's
 * state. TEnvironment objects put the variables back at the end of their scope, so the tests do
 * not depend on each other's settings.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Screenshot.h"
#include "platform/ErrorReport.h"
#include "platform/Keys.h"
#include "platform/PictureFile.h"
#include "platform/Presentation.h"
#include "platform/core/ByteStream.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScratchDir.h"
#include "widgets/DXMenu.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or removes it) for the life of the object.
class TEnvironment {
public:
    // Takes a copy of the old value before changing it. An empty string and no value are different
    // requests here: the first sets the variable to nothing, the second removes it.
    TEnvironment(const char* name, std::optional<std::string> value) : FName(name) {
        if (const char* old = getenv(name)) FOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Objects for the same variable may be nested: the inner one is destroyed first and puts back
    // what the outer one had set.
    ~TEnvironment() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* FName;
    // Empty when the variable was not set before, which tells the destructor to remove it rather
    // than set it to an empty string.
    std::optional<std::string> FOld;
};

// A missing folder gives an empty list instead of an exception. Every entry is returned whatever
// its extension, so a stray file left beside the pictures would upset the count. Sorting is needed
// because a directory is listed in no fixed order.
std::vector<fs::path> PngsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// "kelvora-" and the date and time, then ".png" or a counter: "-2.png".
bool IsShotName(const std::string& name) {
    // Each # stands for one digit, and the other characters must match exactly.
    const std::string pattern = "kelvora-####-##-##-######";
    if (name.size() < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '#' ? !std::isdigit(static_cast<unsigned char>(name[i]))
                              : name[i] != pattern[i])
            return false;
    const std::string rest = name.substr(pattern.size());
    // The tests press the key at most twice, so a counter above 2 would be wrong. It appears when
    // both presses fall within the same second.
    return rest == ".png" || rest == "-2.png";
}

class ScreenshotTest : public GameTest {
protected:
    TScratchDir Dir{"game-shots"};
    void PressF12() {
        uint16_t key = VK_F12;
        Form->FormKeyDown(key, 0);
    }
};

} // namespace

TEST(ScreenshotName, DateAndTimeOfTheLocalClock) {
    {
        TEnvironment zone("TZ", "UTC");
        // Makes the C library take up the new TZ before the local time is worked out.
        tzset();
        EXPECT_EQ(ScreenshotName(0), "kelvora-1970-01-01-000000.png");
        // 1797930645 is 355 whole days and 33045 seconds after the start of 2026, and 33045 = 9 x
        // 3600 + 10 x 60 + 45, hence 09:10:45 on 22 December.
        EXPECT_EQ(ScreenshotName(1797930645), "kelvora-2026-12-22-091045.png");
    }
    // Stands outside the block on purpose: zone has restored TZ by now, and this call makes the
    // library follow it for later tests.
    tzset();
}

TEST_F(ScreenshotTest, TheFolderIsXdgPicturesElseTheHomePicturesFolder) {
    // Without an absolute HOME the home is the password database's, as for the settings.
    const passwd* user = getpwuid(getuid());
    ASSERT_TRUE(user && user->pw_dir);
    const std::string userPictures = std::string(user->pw_dir) + "/Pictures/kelvora";
    // An absolute XDG_PICTURES_DIR is used as it stands, with nothing appended; an empty or
    // relative one counts as not set. A relative HOME is passed over in the same way.
    const struct {
        std::optional<std::string> Pictures, Home;
        std::string Want;
    } cases[] = {
        {"/srv/pics", "/home/a", "/srv/pics"},
        {std::nullopt, "/home/a", "/home/a/Pictures/kelvora"},
        {"", "/home/a", "/home/a/Pictures/kelvora"},
        {"relative/pics", "/home/a", "/home/a/Pictures/kelvora"},
        {std::nullopt, std::nullopt, userPictures},
        {std::nullopt, "relative/home", userPictures},
    };
    // Removed so that a user-dirs.dirs in a folder named by the tester's own environment cannot
    // decide the answer.
    TEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    for (const auto& c : cases) {
        TEnvironment pictures("XDG_PICTURES_DIR", c.Pictures);
        TEnvironment home("HOME", c.Home);
        EXPECT_EQ(ScreenshotFolder(), c.Want) << c.Pictures.value_or("(unset)");
    }
}

// Without it in the environment, the folder is the one the desktop's user-dirs.dirs names, read
// as the shell that sources it would: comments, quotes, escapes, $HOME, the last line counts.
TEST_F(ScreenshotTest, TheDesktopsUserDirsFileNamesThePicturesFolder) {
    const struct {
        const char* File;
        std::string Want;
    } cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Obr\xC3\xA1zky\"\n",
         "/home/a/Obr\xC3\xA1zky"},
        {"XDG_PICTURES_DIR=\"/srv/pics\"\n", "/srv/pics"},
        {"  XDG_PICTURES_DIR=\"${HOME}/My \\\"Pics\\\"\"  # mine\n", "/home/a/My \"Pics\""},
        {"XDG_PICTURES_DIR=$HOME/Fotky # unquoted\n", "/home/a/Fotky"},
        {"XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_PICTURES_DIR=\"$HOME/new\"\n", "/home/a/new"},
        {"#XDG_PICTURES_DIR=\"$HOME/off\"\n", "/home/a/Pictures/kelvora"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/a/Pictures/kelvora"}, // turned off
        {"XDG_PICTURES_DIR=\"relative\"\n", "/home/a/Pictures/kelvora"},
    };
    TEnvironment pictures("XDG_PICTURES_DIR", std::nullopt);
    TEnvironment home("HOME", "/home/a");
    TEnvironment config("XDG_CONFIG_HOME", Dir.Name());
    for (const auto& c : cases) {
        // Opening the file anew empties it, so each case stands alone. The temporary stream is
        // closed at the end of the statement, which puts the text on disk before the next line
        // reads it.
        std::ofstream(Dir.File("user-dirs.dirs")) << c.File;
        EXPECT_EQ(ScreenshotFolder(), c.Want) << c.File;
    }
    // The environment comes first.
    TEnvironment set("XDG_PICTURES_DIR", "/from/env");
    EXPECT_EQ(ScreenshotFolder(), "/from/env");
}

// F12 saves the 640 x 480 picture on screen in the window's colours, a new file each time, and
// changes nothing else.
TEST_F(ScreenshotTest, F12SavesTheScreenAsAPngAndDoesNothingElse) {
    TEnvironment pictures("XDG_PICTURES_DIR", std::nullopt);
    // With no pictures folder given, the scratch folder serves as home and the files land in its
    // Pictures/kelvora.
    TEnvironment home("HOME", Dir.Name());
    Frame();
    const TSurface before = Form->DxDraw.Surface;
    const int32_t state = Game->State;
    const bool menuActive = Game->Menu->Active;
    testing::internal::CaptureStderr();
    PressF12();
    // The second press usually comes within the same second as the first and so would get the same
    // name; it must still produce a second file rather than overwrite the first.
    PressF12();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Game->State, state);
    EXPECT_EQ(Game->Menu->Active, menuActive);
    EXPECT_TRUE(Form->DxDraw.Surface.Pixels() == before.Pixels());
    // The message about a saved file goes to stderr only and must not count as an error of the
    // game.
    EXPECT_TRUE(TakeReportedErrors().empty());

    const std::vector<fs::path> files = PngsIn(Dir.Path / "Pictures" / "kelvora");
    ASSERT_EQ(files.size(), 2u) << said;
    for (const fs::path& file : files) {
        EXPECT_TRUE(IsShotName(file.filename().string())) << file;
        EXPECT_NE(said.find("Screenshot saved: " + file.string() + "\n"), std::string::npos)
            << said;
        const TRgbaImage image = DecodePng(ReadWholeFile(file.string()));
        ASSERT_EQ(image.Width, 640);
        ASSERT_EQ(image.Height, 480);
        // Every pixel as the window shows it, not merely the same RGB565 colour.
        EXPECT_TRUE(image.Rgba == PresentedRgba(before, ScreenRect));
    }
}

TEST_F(ScreenshotTest, AFolderThatCannotBeMadeIsReportedAndTheGameGoesOn) {
    // A plain file where a parent folder should be makes creating the folder fail with "Not a
    // directory" whatever the user's rights, so the test also holds when run as root.
    const std::string blocker = Dir.File("a-file");
    std::ofstream(blocker) << "not a folder";
    TEnvironment pictures("XDG_PICTURES_DIR", blocker + "/shots");
    testing::internal::CaptureStderr();
    PressF12();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Screenshot not saved in " + blocker + "/shots: Not a directory\n");
    EXPECT_TRUE(TakeReportedErrors().empty());
    EXPECT_FALSE(Form->Closed());
    // One more frame after the failure shows that the game still runs and reports nothing late.
    Frame();
    EXPECT_TRUE(TakeReportedErrors().empty());
    EXPECT_NE(Game, nullptr);
}
