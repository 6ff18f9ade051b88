#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/Draw.h"
#include "data/MenuList.h"
#include "engine/Actor.h"
#include "engine/Engine.h"
#include "ingame/IngameC.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/Mouse.h"
#include "platform/Text.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScratchDir.h"
#include "widgets/DXMenu.h"
#include "widgets/Panels.h"

namespace {

class StateTest : public GameTest {
protected:
    template <typename T> T* PanelAs() const { return dynamic_cast<T*>(Game->Panel); }
    void ExpectNoErrors() {
        const auto errors = TakeReportedErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // Green and blue of a back-surface pixel, in RGB565 units.
    static int Green(uint16_t p) { return (p >> 5) & 0x3F; }
    static int Blue(uint16_t p) { return p & 0x1F; }
};

TEST_F(StateTest, EveryMainMenuPathWithItsMenuPanelAndResources) {
    EXPECT_EQ(Game->State, StateMainMenu);
    EXPECT_EQ(Game->Menu->ButtonCount, 4);
    EXPECT_TRUE(Game->Menu->Active);
    EXPECT_EQ(PanelAs<TDXTable>(), nullptr);
    EXPECT_EQ(PanelAs<TDXBkg>(), nullptr);
    EXPECT_GT(Game->NGImages->Count(), 0);
    EXPECT_GT(Game->CommonImages->Count(), 0);
    EXPECT_EQ(Game->IGImages->Count(), 0);

    // New game and back.
    Choose(MainMenuNewGame);
    EXPECT_EQ(Game->State, StateNewGame);
    EXPECT_EQ(Game->Menu->ButtonCount, 3);
    EXPECT_NE(PanelAs<TDXBkg>(), nullptr);
    for (int k : {4, 5}) { // buttons past the screen's handler only make the menu live again
        HandleChoice(k);
        EXPECT_EQ(Game->State, StateNewGame);
        EXPECT_TRUE(Game->Menu->Active);
    }
    Choose(NewGameBack);
    EXPECT_EQ(Game->State, StateMainMenu);

    // Load game: every slot keeps the screen, 11 goes back.
    Choose(MainMenuLoadGame);
    EXPECT_EQ(Game->State, StateLoadGame);
    EXPECT_EQ(Game->Menu->ButtonCount, 11);
    for (int k = 1; k < LoadGameBack; ++k) {
        Choose(k);
        ASSERT_EQ(Game->State, StateLoadGame) << k;
        ASSERT_TRUE(Game->Menu->Active) << k;
    }
    Choose(LoadGameBack);
    EXPECT_EQ(Game->State, StateMainMenu);

    // Information: its table, button 1 keeps the screen, 2 goes back.
    Choose(MainMenuInformation);
    EXPECT_EQ(Game->State, StateInformation);
    ASSERT_NE(PanelAs<TDXTable>(), nullptr);
    EXPECT_EQ(PanelAs<TDXTable>()->Lines.size(), size_t(Fx::InfoLines));
    EXPECT_EQ(PanelAs<TDXTable>()->Lines[0], "Info \xF8\xE1\x64\x65k 0");
    EXPECT_TRUE(PanelAs<TDXTable>()->Scrollable);
    Choose(1);
    EXPECT_EQ(Game->State, StateInformation);
    Choose(InformationBack);
    EXPECT_EQ(Game->State, StateMainMenu);

    // New game, load game from there, back.
    Choose(MainMenuNewGame);
    Choose(NewGameLoadGame);
    EXPECT_EQ(Game->State, StateLoadGame);
    Choose(LoadGameBack);
    EXPECT_EQ(Game->State, StateMainMenu);

    // The story: its table, its renamed and moved button.
    Choose(MainMenuNewGame);
    Choose(NewGameCampaign);
    EXPECT_EQ(Game->State, StateStory);
    ASSERT_NE(PanelAs<TDXTable>(), nullptr);
    EXPECT_EQ(PanelAs<TDXTable>()->Lines.size(), size_t(Fx::StoryLines));
    EXPECT_EQ(Game->Menu->Button(1).Caption, "Dal\x9A\xED");
    EXPECT_EQ(Game->Menu->Button(1).Top, 430);
    ExpectNoErrors();

    // The fixture has no in-game files: the start stops at the loading banner with the error.
    Choose(1);
    EXPECT_EQ(Game->State, StateLoading);
    const auto errors = TakeReportedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file data/ig.dgr");
    EXPECT_EQ(Game->NGImages->Count(), 0);
    EXPECT_FALSE(Form->Closed());
}

TEST_F(StateTest, TheLoadingBannerWaitsAndShowsNoCursor) {
    Choose(1);
    Choose(1);
    SetSleepEnabled(true);
    const auto start = std::chrono::steady_clock::now();
    Choose(1);
    const auto waited = std::chrono::steady_clock::now() - start;
    SetSleepEnabled(false);
    ASSERT_EQ(Game->State, StateLoading); // the fixture has no in-game files
    TakeReportedErrors();
    EXPECT_GE(waited, std::chrono::milliseconds(300));

    // The banner is all the picture shows: where the pointer stands changes nothing.
    SimulateMouse({300, 230}, false);
    Game->Draw();
    const std::vector<uint16_t> over = Form->DxDraw.Surface.Pixels();
    SimulateMouse({20, 20}, false);
    Game->Draw();
    EXPECT_EQ(Form->DxDraw.Surface.Pixels(), over);
}

TEST_F(StateTest, TheStoryTableScrollsWhileTheButtonIsHeld) {
    Choose(MainMenuNewGame);
    Choose(NewGameCampaign);
    ASSERT_EQ(Game->State, StateStory);
    TDXTable* table = PanelAs<TDXTable>();
    ASSERT_TRUE(table->Scrollable);
    SimulateMouse({602 + 10, 412 + 10}, true);
    Frame(5);
    EXPECT_EQ(table->TopLine, 5);
    SimulateMouse({602 + 10, 412 + 10}, false);
    Frame(5);
    EXPECT_EQ(table->TopLine, 5);
    EXPECT_EQ(Game->State, StateStory);
}

TEST_F(StateTest, EachVisitOfTheTintedScreensBrightensTheBackground) {
    const uint16_t start = PixelAt(100, 300);
    ASSERT_EQ(start, Px(Fx::MenuBkg));
    Choose(MainMenuNewGame);
    Frame();
    const uint16_t once = PixelAt(100, 300);
    Choose(NewGameLoadGame);
    Frame();
    const uint16_t twice = PixelAt(100, 300);
    EXPECT_EQ(once >> 11, start >> 11); // red is not tinted
    EXPECT_GT(Green(once), Green(start));
    EXPECT_GT(Blue(once), Blue(start));
    EXPECT_GT(Green(twice), Green(once));
    EXPECT_GT(Blue(twice), Blue(once));
    Choose(LoadGameBack);
    Frame();
    EXPECT_EQ(PixelAt(100, 300), start);
}

TEST_F(StateTest, TheFourthMainMenuButtonEndsAfterTheClosingBanner) {
    const uint64_t flips = Form->DxDraw.FlipCount();
    Choose(MainMenuQuit);
    EXPECT_EQ(Game, nullptr);
    EXPECT_TRUE(Form->Closed());
    EXPECT_EQ(Form->ExitCode, 0);
    EXPECT_GT(Form->DxDraw.FlipCount(), flips);
    EXPECT_EQ(PixelAt(151, 201), Px(Fx::Banner));
    EXPECT_EQ(PixelAt(100, 100), 0);
    ExpectNoErrors();
}

TEST_F(StateTest, EscapeEndsTheProgramFromAnyScreen) {
    Choose(MainMenuInformation);
    ASSERT_EQ(Game->State, StateInformation);
    uint16_t key = VK_ESCAPE;
    Form->FormKeyDown(key, 0);
    EXPECT_EQ(Game, nullptr);
    EXPECT_TRUE(Form->Closed());
    EXPECT_EQ(Form->ExitCode, 0);
    ExpectNoErrors();
}

TEST_F(StateTest, KeysOnMenuScreensChangeNothing) {
    for (uint16_t key : {uint16_t(VK_RETURN), uint16_t('A'), uint16_t(VK_F2)}) {
        Form->FormKeyDown(key, ssAlt);
        Form->FormKeyPress('a');
    }
    EXPECT_EQ(Game->State, StateMainMenu);
    EXPECT_TRUE(Game->Menu->Active);
    ExpectNoErrors();
}

TEST_F(StateTest, AltEnterSwitchesToFullScreenAndBack) {
    Choose(MainMenuInformation);
    for (bool full : {true, false}) {
        uint16_t key = VK_RETURN;
        Form->FormKeyDown(key, ssAlt);
        EXPECT_EQ((Form->DxDraw.Options & doFullScreen) != 0, full);
        EXPECT_EQ(Form->BorderStyle, full ? TBorderStyle::bsNone : TBorderStyle::bsSingle);
        EXPECT_TRUE(Form->DxDraw.CanDraw());
        EXPECT_FALSE(Game->Settings.FullScreen);
        Frame();
    }
    EXPECT_EQ(Game->State, StateInformation);
    ExpectNoErrors();
}

TEST_F(StateTest, AnErrorInATickIsReportedAndTheLoopGoesOn) {
    Game->CommonImages->Clear();
    Frame();
    auto errors = TakeReportedErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "Image 'menu' not found");
    EXPECT_FALSE(Form->Closed());
    ASSERT_NE(Game, nullptr);
    Game->LoadResources(ResourcesCommon);
    Frame();
    ExpectNoErrors();
}

TEST_F(StateTest, FrameTimeFollowsTheMeasuredRateAndKeepsItWhileThereIsNone) {
    Form->DXTimer.FixFrameRate(40);
    Frame();
    EXPECT_EQ(Game->FrameTime, 25);
    Form->DXTimer.FixFrameRate(0); // nothing measured: the last value stays
    Frame();
    EXPECT_EQ(Game->FrameTime, 25);
}

int RedPixels(const TSurface& s, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += s.Pixel(x, y) == ColorToRGB565(RGB(255, 0, 0));
    return n;
}

TEST_F(StateTest, TheFrameRateOverlayFollowsTheSetting) {
    Game->Settings.ShowFrameRate = true; // whatever Config.ini said
    SimulateMouse({600, 400}, false);
    Frame();
    const TRect fps = Rect(0, 0, 120, 30), altEnter = Rect(300, 0, 640, 30);
    EXPECT_GT(RedPixels(Form->DxDraw.Surface, fps), 0);
    EXPECT_GT(RedPixels(Form->DxDraw.Surface, altEnter), 0);
    Game->Settings.ShowFrameRate = false;
    Frame();
    EXPECT_EQ(RedPixels(Form->DxDraw.Surface, fps), 0);
    EXPECT_GT(RedPixels(Form->DxDraw.Surface, altEnter), 0);
}

TEST_F(StateTest, TheMessageBoxCentresTextThatOverhangs) {
    TSurface& s = Form->DxDraw.Surface;
    s.Fill(0);
    const TRect r = Rect(300, 200, 340, 280);
    DrawMessageBox(&Form->DxDraw, r, "KONEC HRY KONEC HRY", Game->CommonImages->Find("menu"),
                   "Arial", RGB(255, 255, 0), 24);
    int minX = 10000, maxX = -1;
    for (int y = 200; y < 280; ++y)
        for (int x = 0; x < 640; ++x) {
            const TColor c = RGB565ToColor(s.Pixel(x, y));
            if (GetRValue(c) > 160 && GetGValue(c) > 160 && GetBValue(c) < 100) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    ASSERT_LT(minX, r.Left);
    ASSERT_GE(maxX, r.Right);
    EXPECT_NEAR(r.Left - minX, maxX + 1 - r.Right, 4);
    EXPECT_EQ(s.Pixel(r.Left + 1, r.Top + 1), Px(Fx::Banner));
}

// Tests that make their own form.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureHeadless();
        TakeReportedErrors();
    }
    TScratchDir Folder{"game-empty"};
    TWorkingFolder InFolder{Folder.Path};
};

TEST_F(FormTest, WithoutItsDataTheGameSaysWhyOnceAndEndsWithAFailure) {
    TF form;
    form.DXTimer.FixFrameRate(100);
    form.FormShow();
    EXPECT_TRUE(form.DXTimer.Enabled);
    form.DXTimerTimer(0);
    form.DXTimerTimer(0);
    EXPECT_EQ(Game, nullptr);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(form.ExitCode, 1);
    const auto errors = TakeReportedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file data/com.dgr");
}

// A definition that asks for a huge font or a box far off the screen is refused as the file is
// read, naming the menu and the file; one at the bounds, or beyond them only on a button past
// the count in use, is taken.
TEST_F(FormTest, AMenuDefinitionBeyondTheBoundsIsRefusedWithItsFile) {
    struct TCase {
        const char* What;
        std::function<void(TMenuDef&)> Damage;
        const char* Error; // "" for none
    } cases[] = {
        {"caption font", [](TMenuDef& d) { d.FntSize = 5000; },
         "Menu \"info\" in data/menudef.dmn asks for a caption font of 5000 points"},
        {"button font", [](TMenuDef& d) { d.Buttons[1].FntSize = -101; },
         "Menu \"info\" in data/menudef.dmn asks for a font of -101 points on button 2"},
        {"menu box", [](TMenuDef& d) { d.Width = 1 << 30; },
         "Menu \"info\" in data/menudef.dmn asks for a menu box beyond the screen"},
        {"button box", [](TMenuDef& d) { d.Buttons[0].Left = 4000; },
         "Menu \"info\" in data/menudef.dmn asks for a box beyond the screen on button 1"},
        {"negative size", [](TMenuDef& d) { d.Buttons[0].Height = -1; },
         "Menu \"info\" in data/menudef.dmn asks for a box beyond the screen on button 1"},
        {"at the bounds",
         [](TMenuDef& d) {
             d.FntSize = -MaxMenuFontPoints;
             d.Buttons[0].FntSize = MaxMenuFontPoints;
             d.Left = -MenuReach;
             d.Width = 2 * MenuReach;
             d.Buttons[0].Left = MenuReach;
             d.Buttons[0].Width = 0;
         },
         ""},
        {"past the count", [](TMenuDef& d) { d.Buttons[5].FntSize = 1 << 20; }, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFixtureData(Folder.Name());
        TMenuList menus;
        menus.LoadFromFile("data/menudef.dmn");
        TMenuD& info = *menus.Items->Find("info")->Menu;
        TMenuDef def = DecodeMenuRecord(info.Data);
        c.Damage(def);
        info.Data = EncodeMenuRecord(def);
        menus.SaveToFile("data/menudef.dmn", "MENUDEF");

        TF form;
        form.DXTimer.FixFrameRate(100);
        form.FormShow();
        form.DXTimerTimer(0);
        const auto errors = TakeReportedErrors();
        NoteErrorFreeTick(); // the next case's message is shown even if it repeats this one
        if (*c.Error) {
            EXPECT_EQ(Game, nullptr);
            EXPECT_EQ(form.ExitCode, 1);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.Error);
        } else {
            EXPECT_NE(Game, nullptr);
            EXPECT_TRUE(errors.empty()) << errors[0];
        }
    }
}

TEST_F(FormTest, EscapeBeforeTheFirstTickClosesWithoutABanner) {
    TF form;
    uint16_t key = VK_ESCAPE;
    form.FormKeyDown(key, 0);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(form.ExitCode, 0);
    EXPECT_EQ(form.DxDraw.FlipCount(), 0u);
    EXPECT_TRUE(TakeReportedErrors().empty());
}

// The whole road into a game and back, with the built data folder.
class BuiltDataTest : public StateTest {
protected:
    BuiltDataTest() { FUseBuiltData = true; }
};

TEST_F(BuiltDataTest, NewGameStoryLoadingGameInProgressAndBack) {
    Choose(MainMenuNewGame);
    ASSERT_EQ(Game->State, StateNewGame);
    Choose(NewGameCampaign);
    ASSERT_EQ(Game->State, StateStory);
    Choose(1); // any button of the story starts the game
    ExpectNoErrors();
    ASSERT_EQ(Game->State, StateInGame);
    ASSERT_NE(Game->Ingame, nullptr);
    EXPECT_EQ(Game->NGImages->Count(), 0);
    EXPECT_GT(Game->IGImages->Count(), 0);
    EXPECT_GT(Game->MapList->Items->Count(), 0);
    Frame(3);
    ExpectNoErrors();

    // Typed characters reach the equipment screen's name field through the whole chain.
    Game->Ingame->SetScreen(ScreenEquipment);
    auto* field = dynamic_cast<TDXEdit*>(Game->Ingame->Panel.get());
    ASSERT_NE(field, nullptr);
    field->StartEdit();
    Frame();
    // Two characters deleted at the caret, then one typed there.
    for (int i = 0; i < 2; ++i) {
        uint16_t del = VK_DELETE;
        Form->FormKeyDown(del, 0);
    }
    const std::string before = field->Text;
    ASSERT_LT(static_cast<int>(before.size()), field->MaxLength);
    Form->FormKeyPress('\x9E'); // cp1250 z with caron
    uint16_t up = VK_UP;
    Form->FormKeyDown(up, 0);
    EXPECT_EQ(field->Text, "\x9E" + before);
    EXPECT_EQ(field->CaretPos, 2);
    ExpectNoErrors();

    Game->EndGame();
    EXPECT_EQ(Game->State, StateMainMenu);
    EXPECT_EQ(Game->Ingame, nullptr);
    EXPECT_GT(Game->NGImages->Count(), 0);
    EXPECT_EQ(Game->IGImages->Count(), 0);
    EXPECT_EQ(Game->MapList->Items->Count(), 0);
    Frame();
    ExpectNoErrors();
}

// The default name leaves room in the field: a name of 24 characters fits, in a face that has
// every Czech letter.
TEST_F(BuiltDataTest, TheNameFieldTakesALongName) {
    Choose(1);
    Choose(1);
    Choose(1);
    ASSERT_EQ(Game->State, 7);
    Game->Ingame->SetScreen(ScreenEquipment);
    auto* field = dynamic_cast<TDXEdit*>(Game->Ingame->Panel.get());
    ASSERT_NE(field, nullptr);
    const std::string name = field->Text;
    EXPECT_TRUE(FaceHasGlyphs(field->FontName, false, false,
                              "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xF9\xFA\x9D\xEF\xF2"
                              "\xCC\x8A\xC8\xD8\x8E\xDD\xC1\xCD\xC9\xD9\xDA\x8D\xCF\xD2"));
    Choose(2); // Jméno: the caret at the start
    ASSERT_TRUE(field->Editing);
    uint16_t end = VK_END;
    Form->FormKeyDown(end, 0);
    for (int i = 0; i < 40; ++i) {
        Form->FormKeyPress('x');
        Frame();
    }
    ExpectNoErrors();
    ASSERT_GE(field->Text.size(), 24u) << field->MaxLength;
    EXPECT_EQ(field->Text, name + std::string(field->Text.size() - name.size(), 'x'));
}

// At the map's left edge the view shows cells off the map. They must be black in every frame,
// so that the overlays printed over them stay readable: the strip is compared with the overlays
// alone printed on black.
TEST_F(BuiltDataTest, OffTheMapTheViewIsBlackAndTheOverlaysStayLegible) {
    Choose(1);
    Choose(1);
    Choose(1);
    ASSERT_EQ(Game->State, 7);
    Game->Ingame->SetScreen(ScreenMission);
    TEngine* engine = Game->Ingame->Engine.get();
    ASSERT_NE(engine, nullptr);
    TDecor* player = engine->Player();
    ASSERT_NE(player, nullptr);
    // Cells 4 to 9 of the first row inside the border wall are floor on every shipped map.
    player->TileX = 9;
    player->TileY = 4;
    SimulateMouse({600, 400}, false); // the pointer well inside the map
    Frame(3);
    // Walking left, firing now and then so that the actor count changes under the overlay.
    for (int frame = 0; frame < 300; ++frame) {
        SimulateControllerState(isLeft, true);
        SimulateControllerState(isButton1, frame % 60 < 20);
        Frame();
    }
    SimulateControllerState(isLeft, false);
    SimulateControllerState(isButton1, false);
    Frame(2);
    ExpectNoErrors();
    ASSERT_EQ(player->TileX, 4);

    // Columns left of the map's first cell.
    const int stripRight = (ViewColumns / 2 - player->TileX + 1) * TileSize - player->X;
    ASSERT_GT(stripRight, 40);
    TSurface reference(641, 481);
    TCanvas canvas(reference);
    canvas.TransparentBackground = true;
    canvas.Font.Color = RGB(255, 0, 0);
    canvas.Font.Name = "StarTrekGen HV BT";
    canvas.Font.Size = 12;
    if (Game->Settings.ShowFrameRate)
        canvas.TextOut(5, 5, "FPS: " + std::to_string(Form->DXTimer.FrameRate()));
    canvas.TextOut(5, 45, "count: " + std::to_string(engine->ActorCount()));
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < stripRight; ++x)
            if (PixelAt(x, y) != reference.Pixel(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY << " of the strip 0.."
                            << stripRight;
}

} // namespace
