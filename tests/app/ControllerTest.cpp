#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/Game.h"
#include "ingame/IngameC.h"
#include "platform/ErrorReport.h"
#include "platform/Input.h"
#include "platform/Mouse.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScratchDir.h"
#include "widgets/DXMenu.h"

namespace {

// A pad plugged in through SDL's virtual joystick driver, as the game sees a real one.
class ControllerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (!AttachVirtualController()) GTEST_SKIP() << "no virtual joystick driver";
    }
    void TearDown() override {
        DetachVirtualController();
        GameTest::TearDown();
    }
    // Pushes the stick towards the point, full while far and gently when close, until the
    // pointer is there; false when it does not get there in three seconds of frames.
    bool SteerTo(TPoint target) {
        for (int frame = 0; frame < 300; ++frame) {
            const TPoint at = GetCursorPos();
            const int dx = target.X - at.X, dy = target.Y - at.Y;
            if (std::abs(dx) <= 4 && std::abs(dy) <= 4) {
                SetVirtualControllerStick(0, 0);
                Frame();
                return true;
            }
            const auto axis = [](int d) {
                const int v = d * 2000;
                return static_cast<int16_t>(std::clamp(v, -32767, 32767));
            };
            SetVirtualControllerStick(axis(dx), axis(dy));
            Frame();
        }
        SetVirtualControllerStick(0, 0);
        return false;
    }
    void PressA() {
        SetVirtualControllerA(true);
        for (int i = 0; i < 40 && Game && Game->Menu->Active; ++i)
            Frame();
        SetVirtualControllerA(false);
        Frame(2);
    }
};

} // namespace

TEST_F(ControllerTest, TheStickPointsAndAChoosesInTheMenus) {
    ASSERT_EQ(Game->State, StateMainMenu);
    const TPoint start = GetCursorPos();
    ASSERT_TRUE(SteerTo(Centre(Game->Menu->ButtonRect(MainMenuNewGame)))) << GetCursorPos().X;
    EXPECT_NE(GetCursorPos(), start);
    EXPECT_EQ(Game->State, StateMainMenu); // pointing alone chooses nothing
    PressA();
    EXPECT_EQ(Game->State, StateNewGame);
    EXPECT_TRUE(TakeReportedErrors().empty());
}

// Without the menu pointer (the mission) the pad walks and fires as before: the pointer stays.
TEST_F(ControllerTest, WithoutTheMenuPointerTheStickOnlyWalks) {
    TDXInput& input = Form->DXInput;
    SimulateMouse({100, 100}, false);
    SetVirtualControllerStick(32767, 0);
    input.MenuPointer = false;
    input.Update();
    EXPECT_EQ(GetCursorPos(), (TPoint{100, 100}));
    EXPECT_TRUE(input.Has(isRight));
    input.MenuPointer = true;
    input.FrameTime = 10;
    input.Update();
    EXPECT_EQ(GetCursorPos(), (TPoint{106, 100}));
    SetVirtualControllerStick(0, 0);
}

TEST(ControllerMappings, AFileInTheSettingsFolderAddsMappings) {
    TScratchDir dir;
    EXPECT_FALSE(AddControllerMappings(dir.File("gamecontrollerdb.txt"))); // none: no fault
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AddControllerMappings(dir.Name())); // a folder
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not read"), std::string::npos);
    const std::string file = dir.File("gamecontrollerdb.txt");
    std::ofstream(file) << "# a comment\n"
                           "03000000aaaa0000bbbb000000000000,Test Pad,a:b0,b:b1,leftx:a0,"
                           "lefty:a1,platform:Linux,\n";
    EXPECT_TRUE(AddControllerMappings(file));
}
