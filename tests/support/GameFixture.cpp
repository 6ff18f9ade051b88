/*
 * Runs the form headless by calling its timer handler directly, one call a frame, so a test
 * decides exactly how much game time passes. SetUp writes and enters the scratch data folder,
 * unless the built one is used, before it makes the form, and two frames then bring up the game
 * and its FrameTime. Input goes through SimulateMouse between frames. TearDown undoes these steps
 * in reverse, so the form is gone before its folder.
 */
#include "tests/support/GameFixture.h"

#include <filesystem>

#include "platform/ErrorReport.h"
#include "platform/Mouse.h"
#include "platform/core/Locations.h"
#include "widgets/DXMenu.h"

namespace fs = std::filesystem;

void GameTest::SetUp() {
    EnsureHeadless();
    // Drains what an earlier case left, so ErrorsText tells only of this one.
    TakeReportedErrors();
    // The last case's message is not "the same again": this case sees it reported.
    NoteErrorFreeTick();
    if (FUseBuiltData) {
        if (!HaveBuiltData()) GTEST_SKIP() << "no built data folder in " << fs::current_path();
    } else {
        FFolder.emplace("game-fixture");
        WriteFixtureData(FFolder->Name());
        FInFolder.emplace(FFolder->Path);
    }
    SimulateMouse({0, 0}, false);
    Form = std::make_unique<TF>();
    // 100 frames a second make 1000 / 100 = 10 ms a frame, the FrameTime asserted below.
    Form->DXTimer.FixFrameRate(100);
    Form->FormShow();
    Frame(); // the first tick creates the game
    ASSERT_NE(Game, nullptr) << ErrorsText();
    Frame(); // FrameTime is known from here on
    ASSERT_EQ(Game->FrameTime, 10);
}

void GameTest::TearDown() {
    Form.reset();
    SimulateMouse({0, 0}, false);
    // Steps out of the scratch folder first, since the next line deletes it.
    FInFolder.reset();
    FFolder.reset();
}

void GameTest::Frame(int count) {
    for (int i = 0; i < count && !Form->Closed(); ++i)
        Form->DXTimerTimer(0);
}

void GameTest::Choose(int k) {
    ASSERT_NE(Game, nullptr);
    ASSERT_TRUE(Game->Menu->Active);
    const TPoint p = Centre(Game->Menu->ButtonRect(k));
    SimulateMouse(p, true);
    // 30 frames of 10 ms fill the press delay; one more reports it.
    for (int i = 0; i < 40 && Game && Game->Menu->Active && Game->Menu->PressTimer < MenuPressDelay;
         ++i)
        Frame();
    SimulateMouse(p, false);
    Frame();
}

void GameTest::Click(int k) {
    const TPoint p = Centre(Game->Menu->ButtonRect(k));
    SimulateMouse(p, true);
    Frame();
    SimulateMouse(p, false);
    for (int i = 0; i < 60 && Game->Menu->PressTimer != 0; ++i)
        Frame();
    SimulateMouse({639, 479}, false);
}

void GameTest::HandleChoice(int k) {
    Game->Menu->Selected = k;
    Game->Menu->Active = false;
    Game->HandleMenu();
}

uint16_t GameTest::PixelAt(int x, int y) const {
    return Form->DxDraw.Surface.Pixel(x, y);
}

uint16_t GameTest::Px(TColor c) {
    return ColorToRGB565(c);
}

std::string GameTest::SettingsFile() {
    return Locations::SettingsFolder() + "Config.ini";
}

std::string GameTest::ErrorsText() {
    std::string all;
    for (const std::string& e : TakeReportedErrors())
        all += e + "\n";
    return all;
}
