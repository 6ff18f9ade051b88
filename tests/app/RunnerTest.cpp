#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "platform/ErrorReport.h"
#include "platform/core/ByteStream.h"
#include "tests/support/FixtureData.h"
#include "tests/support/ScratchDir.h"
#include "tools/runner/Runner.h"

namespace fs = std::filesystem;

namespace {

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureHeadless();
        TakeReportedErrors();
        WriteFixtureData(Folder.Name());
        // The runner comes last, when the data it loads is already in the working folder.
        Runner = std::make_unique<TRunner>();
    }
    void TearDown() override { Runner.reset(); }
    TRunResult Run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream log;
        return Runner->Run(in, log);
    }
    // Folder must be declared before InFolder, which is made from its path. TearDown ends the
    // runner while both still exist.
    TScratchDir Folder{"game-runner"};
    TWorkingFolder InFolder{Folder.Path};
    std::unique_ptr<TRunner> Runner;
};

// Centres of the test main menu's buttons 1..4: (320, 168 + 60 (k - 1)).
TEST_F(RunnerTest, ClicksWalkTheMenusAndTheFourthButtonEndsTheGame) {
    // 288 is 168 + 60 * 2, the third button. In the second script 348 is the fourth, which ends
    // the game.
    TRunResult r = Run("wait 2\n"
                       "click 320 288   # information\n"
                       "wait 1\n"
                       "shot info.png\n"
                       "expect-running\n");
    EXPECT_TRUE(r.Ok()) << r.ScriptError << r.ExpectationFailure;
    ASSERT_NE(Game, nullptr);
    EXPECT_EQ(Game->State, StateInformation);
    EXPECT_EQ(Game->FrameTime, 10);
    EXPECT_TRUE(fs::exists("info.png"));

    r = Run("mouse 0 0\nwait 1\nclick 120 228\nwait 1\nclick 320 348\nexpect-exit 0\n");
    EXPECT_TRUE(r.Ok()) << r.ScriptError << r.ExpectationFailure;
    EXPECT_EQ(Game, nullptr);
}

// A press finds its button by name in the menu on the screen; a name that menu lacks, or a
// press with no menu up, stops the script and says what the menu has.
TEST_F(RunnerTest, PressesChooseButtonsByName) {
    TRunResult r = Run("wait 2\npress b3\nwait 1\nexpect-running\n");
    EXPECT_TRUE(r.Ok()) << r.ScriptError << r.ExpectationFailure;
    ASSERT_NE(Game, nullptr);
    EXPECT_EQ(Game->State, StateInformation);

    r = Run("press quit\n");
    EXPECT_EQ(r.ScriptError,
              "line 1: press: the menu on the screen has no button quit; it has b1 b2");
    r = Run("press b1 x\n");
    EXPECT_EQ(
        r.ScriptError,
        "line 1: press BUTTON [holdframes] (a button of the menu on the screen, by its name)");
    r = Run("key Escape\npress b1\n");
    EXPECT_EQ(r.ScriptError, "line 2: press: no menu is on the screen");
}

// The runner's shot is the picture the screenshot key saves, to the byte: the window's colours
// and the screen's 640 x 480, whatever the back surface holds beyond it.
TEST_F(RunnerTest, AShotIsTheScreenshotKeysPicture) {
    const std::string pictures = Folder.File("pictures");
    const char* old = std::getenv("XDG_PICTURES_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    const TRunResult r = Run("wait 2\nshot menu.png\nkey F12\nexpect-running\n");
    if (old)
        setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
    EXPECT_TRUE(r.Ok()) << r.ScriptError << r.ExpectationFailure;
    std::vector<fs::path> keyed;
    for (const auto& entry : fs::directory_iterator(pictures))
        keyed.push_back(entry.path());
    ASSERT_EQ(keyed.size(), 1u);
    EXPECT_TRUE(ReadWholeFile("menu.png") == ReadWholeFile(keyed[0].string()));
}

TEST_F(RunnerTest, AHeldButtonThatIsTooShortChoosesNothing) {
    // 20 frames of holding and 5 of waiting are 250 ms, still short of 300. The 10 frames of the
    // next script bring it to 350 ms.
    TRunResult r = Run("wait 2\nclick 320 288 20\nwait 5\nexpect-running\n");
    EXPECT_TRUE(r.Ok());
    ASSERT_NE(Game, nullptr);
    // The press is pending: released early, it still completes 300 ms later.
    EXPECT_EQ(Game->State, StateMainMenu);
    Run("wait 10\n");
    EXPECT_EQ(Game->State, StateInformation);
}

// The new game screen has its first button where the main menu has its first: a press held past
// the main menu's choice must not go on to choose the campaign as well.
TEST_F(RunnerTest, APressHeldIntoTheNextScreenChoosesThereOnlyAfterARelease) {
    // 70 frames are 700 ms. The first choice falls at 300 ms and leaves 400 ms of holding, enough
    // for a second one if no release were needed.
    TRunResult r = Run("wait 2\nclick 320 168 70\nwait 5\n");
    ASSERT_TRUE(r.Ok());
    ASSERT_NE(Game, nullptr);
    EXPECT_EQ(Game->State, StateNewGame);
    Run("click 320 168\nwait 5\n");
    EXPECT_EQ(Game->State, StateStory);
}

TEST_F(RunnerTest, APressHeldWithinOneScreenChoosesWhereItIsMoved) {
    TRunResult r = Run("wait 2\nmouse 50 50\ndown\nwait 5\nmouse 320 288\nwait 40\nup\nwait 2\n");
    ASSERT_TRUE(r.Ok());
    ASSERT_NE(Game, nullptr);
    EXPECT_EQ(Game->State, StateInformation);
}

TEST_F(RunnerTest, EscapeEndsAndTheExpectationsAreChecked) {
    // A failed expectation does not end the game, so the next script can still press Escape in it.
    TRunResult r = Run("wait 1\nexpect-exit\n");
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.ExpectationFailure, "the game is still running");
    r = Run("key Escape\nexpect-exit 0\n");
    EXPECT_TRUE(r.Ok()) << r.ExpectationFailure;
    r = Run("expect-running\n");
    EXPECT_FALSE(r.Ok());
}

TEST_F(RunnerTest, ScriptFaultsStopTheRunWithTheirLine) {
    struct TCase {
        const char* Script;
        const char* Error;
    } cases[] = {
        {"wait 1\njump 3\nwait 1\n", "line 2: unknown command jump"},
        {"wait x\n", "line 1: wait N"},
        {"click 10\n", "line 1: click X Y [holdframes]"},
        {"\n# comment\nhold NoSuchKey 3\n",
         "line 3: hold: unknown key or controller state NoSuchKey"},
        {"frametime 600\n",
         "line 1: frametime MS (a whole number of ms per frame that 1000 div rate gives)"},
    };
    for (const TCase& c : cases) {
        const TRunResult r = Run(c.Script);
        EXPECT_EQ(r.ScriptError, c.Error);
        EXPECT_FALSE(r.Ok());
    }
}

TEST_F(RunnerTest, ErrorsOfTheGameAreCollectedWithTheirLine) {
    TRunResult r = Run("wait 2\n");
    ASSERT_TRUE(r.Ok());
    Game->CommonImages->Clear();
    r = Run("wait 1\nframetime 20\nhold Left pad:up 3\nwait 1\n");
    ASSERT_FALSE(r.Errors.empty());
    EXPECT_EQ(r.Errors[0], "line 1: Image 'menu' not found");
    EXPECT_FALSE(r.Ok());
}

} // namespace
