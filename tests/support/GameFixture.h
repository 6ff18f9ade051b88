// A headless form and game over a small data folder written for the test, or over the built one.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Game.h"
#include "app/Main.h"
#include "platform/Types.h"
#include "tests/support/FixtureData.h"
#include "tests/support/ScratchDir.h"

class GameTest : public ::testing::Test {
protected:
    // useBuiltData: the built data folder of the working folder instead of the fixture.
    explicit GameTest(bool useBuiltData = false) : FUseBuiltData(useBuiltData) {}
    void SetUp() override;
    void TearDown() override;

    // The real frame step of the form (FrameTime fixed at 10 ms).
    void Frame(int count = 1);
    // Holds the left button on the centre of menu button k until the menu reports the choice.
    void Choose(int k);
    // A quick click on menu button k: down for one frame, then frames until the choice is handled.
    void Click(int k);
    // Choice k handed straight to the game's handler, as the menu reports one.
    void HandleChoice(int k);
    TPoint Centre(const TRect& r) const { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    uint16_t PixelAt(int x, int y) const;
    static uint16_t Px(TColor c);
    // The errors reported since the last call, one a line.
    static std::string ErrorsText();
    // The test's own settings file; it does not exist until the game saves or the test writes it.
    static std::string SettingsFile();

    std::unique_ptr<TF> Form;
    bool FUseBuiltData;

private:
    // The fixture's data folder and its stay as the working folder, when it is used.
    std::optional<TScratchDir> FFolder;
    std::optional<TWorkingFolder> FInFolder;
};
