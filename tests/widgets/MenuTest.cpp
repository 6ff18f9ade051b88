#include <gtest/gtest.h>

#include <climits>

#include "platform/Mouse.h"
#include "platform/core/Errors.h"
#include "tests/widgets/WidgetTest.h"
#include "widgets/DXMenu.h"

namespace {

class MenuTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        M = Menu.get();
    }
    // Updates until the menu reports the choice; the number of Update calls it took.
    int UpdatesUntilChosen(int limit = 1000) {
        for (int n = 1; n <= limit; ++n)
            if (M->Update()) return n;
        return -1;
    }
    TDXMenu* M = nullptr;
};

TMenuDef Buttons(std::initializer_list<TRect> rects) {
    TMenuDef d;
    d.Left = 100;
    d.Top = 50;
    d.Width = 300;
    d.Height = 300;
    d.FntName = "Arial";
    d.FntSize = 12;
    d.ButtonCount = static_cast<int32_t>(rects.size());
    int k = 0;
    for (const TRect& r : rects) {
        TButtonDef& b = d.Buttons[k++];
        b.Left = r.Left;
        b.Top = r.Top;
        b.Width = r.Right;
        b.Height = r.Bottom;
        b.DefIm = "btn";
        b.MouseIm = "btnover";
        b.ClckIm = "btndown";
        b.FntName = "Arial";
        b.FntSize = 10;
    }
    return d;
}

TEST_F(MenuTest, ChoiceIsReportedOnceTheFrameTimeReachesTheDelay) {
    struct TCase {
        uint16_t FrameTime;
        int Updates; // the press, then additions until >= 300, then the report
    } cases[] = {{10, 31}, {7, 44}, {300, 2}, {1000, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FrameTime);
        M->LoadDefinition(Buttons({{10, 10, 100, 40}}));
        M->Active = true;
        Game->FrameTime = c.FrameTime;
        const TPoint p = Centre(M->ButtonRect(1));
        SimulateMouse(p, true);
        ASSERT_FALSE(M->Update());
        EXPECT_EQ(M->Button(1).ButtonState, 2);
        EXPECT_EQ(M->Selected, 1);
        // Releasing and moving away neither cancels the press nor changes the looks.
        SimulateMouse({0, 0}, false);
        EXPECT_EQ(UpdatesUntilChosen() + 1, c.Updates);
        EXPECT_FALSE(M->Active);
        EXPECT_EQ(M->PressTimer, 0);
        EXPECT_EQ(M->Button(1).ButtonState, 2);
    }
}

TEST_F(MenuTest, WithoutFrameTimeAPressWaitsAndIsLookedAtAgain) {
    M->LoadDefinition(Buttons({{10, 10, 100, 40}, {10, 60, 100, 40}}));
    Game->FrameTime = 0;
    SimulateMouse(Centre(M->ButtonRect(1)), true);
    EXPECT_FALSE(M->Update());
    EXPECT_EQ(M->PressTimer, 0);
    EXPECT_EQ(M->Selected, 1);
    SimulateMouse(Centre(M->ButtonRect(2)), true);
    EXPECT_FALSE(M->Update());
    EXPECT_EQ(M->Selected, 2);
    EXPECT_EQ(M->Button(1).ButtonState, 0);
    EXPECT_EQ(M->Button(2).ButtonState, 2);
    Game->FrameTime = 10;
    EXPECT_EQ(UpdatesUntilChosen(), 31);
    EXPECT_EQ(M->Selected, 2);
}

// A press held while the screen changes belongs to the screen before: on the new definition it
// chooses nothing until the button has been let go once. Within one definition a held press keeps
// choosing, and a press that starts beside a button chooses it when it is moved on.
TEST_F(MenuTest, APressHeldAcrossALoadWaitsForARelease) {
    Game->FrameTime = 10;
    const TMenuDef def = Buttons({{10, 10, 100, 40}});
    M->LoadDefinition(def);
    const TPoint on = Centre(M->ButtonRect(1));
    SimulateMouse(on, true);
    EXPECT_EQ(UpdatesUntilChosen(), 31);

    // The same press, still held, as the next screen loads its definition.
    M->LoadDefinition(def);
    M->Active = true;
    EXPECT_EQ(UpdatesUntilChosen(100), -1);
    EXPECT_EQ(M->Button(1).ButtonState, 1);
    SimulateMouse({0, 0}, true);
    EXPECT_EQ(UpdatesUntilChosen(5), -1) << "moved away while still held";
    SimulateMouse(on, false);
    EXPECT_EQ(UpdatesUntilChosen(5), -1);
    SimulateMouse(on, true);
    EXPECT_EQ(UpdatesUntilChosen(), 31);

    // A choice that keeps the definition: the held press chooses again every 300 ms.
    for (int repeat = 0; repeat < 3; ++repeat) {
        M->Active = true;
        EXPECT_EQ(UpdatesUntilChosen(), 31) << repeat;
    }

    // Loaded while the button is up, pressed beside the button and moved onto it.
    SimulateMouse({0, 0}, false);
    M->LoadDefinition(def);
    M->Active = true;
    SimulateMouse({0, 0}, true);
    EXPECT_EQ(UpdatesUntilChosen(5), -1);
    SimulateMouse(on, true);
    EXPECT_EQ(UpdatesUntilChosen(), 31);
}

TEST_F(MenuTest, OverlappingButtonsEachAddAndTheLastWins) {
    M->LoadDefinition(
        Buttons({{10, 10, 100, 40}, {50, 20, 100, 40}, {300, 300, 10, 10}, {60, 0, 20, 80}}));
    Game->FrameTime = 10;
    SimulateMouse({100 + 70, 50 + 30}, true);
    EXPECT_FALSE(M->Update());
    EXPECT_EQ(M->Selected, 4);
    EXPECT_EQ(M->PressTimer, 30);
    EXPECT_EQ(M->Button(3).ButtonState, 0);
    for (int k : {1, 2, 4})
        EXPECT_EQ(M->Button(k).ButtonState, 2) << k;
}

// The box is the button's place and size, each from its own field, moved by the menu's place
// (no two of the numbers alike, so that one taken for another shows).
TEST_F(MenuTest, ButtonEdgesRightAndBottomAreOutside) {
    M->LoadDefinition(Buttons({{12, 24, 100, 40}}));
    const TRect r = M->ButtonRect(1);
    ASSERT_EQ(r, Rect(112, 74, 212, 114));
    struct TCase {
        TPoint At;
        uint8_t State;
    } cases[] = {{{112, 74}, 1}, {{211, 113}, 1}, {{212, 74}, 0}, {{112, 114}, 0},
                 {{111, 90}, 0}, {{150, 73}, 0},  {{22, 34}, 0}};
    for (const TCase& c : cases) {
        SimulateMouse(c.At, false);
        M->Update();
        EXPECT_EQ(M->Button(1).ButtonState, c.State) << c.At.X << "," << c.At.Y;
    }
}

TEST_F(MenuTest, LoadingADefinitionClampsTheCountAndKeepsLooksAndOldButtons) {
    M->LoadDefinition(Buttons({{10, 10, 100, 40}, {10, 60, 100, 40}}));
    M->Button(2).ButtonState = 2;
    M->Selected = 2;
    struct TCase {
        int32_t Stored;
        int32_t Used;
    } cases[] = {{31, 30}, {1000, 30}, {-3, 0}, {30, 30}, {1, 1}};
    for (const TCase& c : cases) {
        TMenuDef d = Buttons({{5, 5, 20, 20}});
        d.ButtonCount = c.Stored;
        M->LoadDefinition(DecodeMenuRecord(EncodeMenuRecord(d)));
        EXPECT_EQ(M->ButtonCount, c.Used) << c.Stored;
    }
    // Buttons above the new count keep what they held; looks and the choice are not touched.
    EXPECT_EQ(M->Button(2).ButtonState, 2);
    EXPECT_EQ(M->Selected, 2);
    EXPECT_EQ(M->Button(1).Left, 5);
    EXPECT_THROW(M->Button(31), EGameError);
    EXPECT_THROW(M->Button(0), EGameError);
}

TEST_F(MenuTest, DrawShowsTheLookOfEachButtonState) {
    TMenuDef d = Buttons({{10, 10, 100, 40}, {10, 60, 100, 40}, {10, 110, 100, 40}});
    d.Buttons[2].MouseIm = ""; // no picture in that look: the menu background shows
    d.MenuBackName = "menu";
    M->LoadDefinition(d);
    M->Button(1).ButtonState = 2;
    M->Button(2).ButtonState = 1;
    M->Button(3).ButtonState = 1;
    M->Draw();
    auto edge = [&](int k) {
        const TRect r = M->ButtonRect(k);
        return PixelAt(r.Left + 1, r.Top + 1);
    };
    EXPECT_EQ(edge(1), Px(Fx::BtnDown));
    EXPECT_EQ(edge(2), Px(Fx::BtnOver));
    EXPECT_EQ(edge(3), Px(Fx::Banner));
}

TEST_F(MenuTest, WithoutButtonsTheCaptionLandsBelowTheScreen) {
    TMenuDef d = Buttons({});
    d.MenuBackName = "menu";
    d.MenuCap = "CAPTION";
    d.FntColor = RGB(255, 255, 0);
    d.FntSize = 20;
    d.FntName = "Arial";
    M->LoadDefinition(d);
    DxDraw.Surface.Fill(0);
    M->Draw();
    const uint16_t yellow = Px(RGB(255, 255, 0));
    int found = 0;
    for (uint16_t p : DxDraw.Surface.Pixels())
        found += p == yellow;
    EXPECT_EQ(found, 0);
    EXPECT_EQ(PixelAt(101, 51), Px(Fx::Banner));
}

// Definitions with coordinates near the ends of 32 bits: drawn and pointed at without the
// sums wrapping, and a button that reaches onto the screen from far off is still there.
TEST_F(MenuTest, ExtremeCoordinatesDrawAndPointWithoutWrapping) {
    constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
    struct {
        const char* What;
        TRect Menu;   // left, top, width, height
        TRect Button; // the same, relative to the menu
        bool Pointed; // whether the pointer at (160, 90) is over the button
    } const cases[] = {
        {"all at the lowest", {Min, Min, Min, Min}, {Min, Min, Min, Min}, false},
        {"all at the highest", {Max, Max, Max, Max}, {Max, Max, Max, Max}, false},
        {"widest from far left", {100, 50, 300, 300}, {Min + 100, 10, Max, 40}, true},
        {"reaching onto the screen", {0, 0, 640, 480}, {-2000000000, 80, 2000000170, 40}, true},
        {"menu far off, button back", {Max, Max, 10, 10}, {Min, Min, Max, Max}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TMenuDef d = Buttons({c.Button});
        d.Left = c.Menu.Left;
        d.Top = c.Menu.Top;
        d.Width = c.Menu.Right;
        d.Height = c.Menu.Bottom;
        d.MenuBackName = "menu";
        d.MenuCap = "CAPTION";
        d.Buttons[0].Caption = "OK";
        M->LoadDefinition(d);
        M->Active = true;
        SimulateMouse({160, 90}, false);
        M->Update();
        EXPECT_EQ(M->Button(1).ButtonState, c.Pointed ? 1 : 0);
        M->Draw();
    }
}

TEST_F(MenuTest, AMissingPictureFailsTheDraw) {
    TMenuDef d = Buttons({{10, 10, 100, 40}});
    d.Buttons[0].DefIm = "nosuch";
    M->LoadDefinition(d);
    M->Button(1).ButtonState = 0;
    try {
        M->Draw();
        FAIL() << "no error";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "Image 'nosuch' not found");
    }
}

TEST(MenuRecord, FieldsSitAtTheirOffsets) {
    TMenuDef d;
    d.Left = -2;
    d.ButtonCount = 30;
    d.MenuBackName = std::string(21, 'x'); // fills the field: no terminating zero
    d.Buttons[29].FntColor = 0x00123456;
    d.Buttons[0].Caption = "Dal\x9A\xED";
    const TMenuRecordBytes b = EncodeMenuRecord(d);
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(b[128], 30);
    EXPECT_EQ(b[16 + 20], 'x');
    EXPECT_EQ(b[37], 0);
    EXPECT_EQ(b[368 + 125 + 3], 0x9A);
    EXPECT_EQ(b[368 + 236 * 29 + 232], 0x56);
    const TMenuDef back = DecodeMenuRecord(b);
    EXPECT_EQ(back.MenuBackName, d.MenuBackName);
    EXPECT_EQ(back.Buttons[0].Caption, d.Buttons[0].Caption);
    EXPECT_EQ(back.Buttons[29].FntColor, d.Buttons[29].FntColor);
    EXPECT_EQ(back.Left, -2);
}

} // namespace
