// The base screens driven headless through the game's own frame step, with the built data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/Mission.h"
#include "ingame/IngameC.h"
#include "platform/Display.h"
#include "platform/ErrorReport.h"
#include "platform/Keys.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "platform/Sound.h"
#include "platform/core/Errors.h"
#include "tests/support/GameFixture.h"
#include "widgets/Cursor.h"
#include "widgets/DXMenu.h"
#include "widgets/Panels.h"

namespace {

// Gives the tests two ways into a running game, both ending with the pointer kept in Game->Ingame.
// Tests that need a second game delete that object themselves and store a new one in its place, so
// a pointer taken from either helper is good only until then.
class IngameTest : public GameTest {
protected:
    IngameTest() : GameTest(true) {}

    // Main menu, new game, story: the road a player takes into a game.
    TIngame* StartByMouse() {
        // ASSERT macros cannot be used in a function that returns a value, so a failed step is
        // only recorded and the clicks go on. Callers therefore check the result with ASSERT_NE
        // before they use it.
        Click(MainMenuNewGame);
        EXPECT_EQ(Game->State, StateNewGame);
        Click(NewGameCampaign);
        EXPECT_EQ(Game->State, StateStory);
        Click(1);
        EXPECT_EQ(Game->State, StateInGame) << ErrorsText();
        return Game->Ingame;
    }

    // Skips the menus by setting the story state by hand and starting from there, the same state
    // in which the last click of StartByMouse starts the game.
    TIngame* StartDirect() {
        Game->SetState(StateStory);
        Game->StartGame();
        EXPECT_NE(Game->Ingame, nullptr);
        return Game->Ingame;
    }

    // The count keeps growing over a test, so callers take a reading before an action and compare
    // against that reading plus the expected plays.
    int Plays(const char* sound) { return Game->IGSounds->Find(sound).PlayCount(); }
};

TEST_F(IngameTest, NewGameOpensMainScreenOnFirstCampaignMap) {
    TIngame* in = StartByMouse();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->Screen, ScreenMain);
    EXPECT_EQ(in->Mission->Name, "C1");
    EXPECT_EQ(in->MissionKind, MissionCampaign);
    EXPECT_EQ(in->Engine->ViewMode, 1);
    EXPECT_EQ(ViewColumns, 9);
    EXPECT_EQ(ViewRows, 7);
    EXPECT_TRUE(Game->Menu->Active);
    EXPECT_NE(dynamic_cast<TDXBkg*>(in->Panel.get()), nullptr);
    // The second member stays as created.
    EXPECT_EQ(in->BaseData.MemberName[2], "Nezn\xE1m\xE1 Osoba");
    EXPECT_EQ(in->BaseData.Face[2], 2);
    EXPECT_EQ(in->BaseData.Money[2], 820);
    EXPECT_EQ(ErrorsText(), "");
}

TEST_F(IngameTest, StartModesChooseMissionAndView) {
    // This first game only brings the program into play; every case below deletes the current game
    // and builds its own.
    StartDirect();
    struct {
        uint8_t Mode;
        const char* Map;
        uint8_t Kind;
        uint8_t Columns;
    } cases[] = {{StartSingleMission, "Single", MissionSingle, 5},
                 {StartCampaign, "C1", MissionCampaign, 9},
                 {StartFromSlot, "C1", MissionCampaign, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        delete Game->Ingame;
        // The constructor on the next line runs before its result is assigned, so without this
        // Game->Ingame would point to the deleted object in the meantime.
        Game->Ingame = nullptr;
        Game->Ingame = new TIngame(Game, TGameStart{c.Mode, 3});
        EXPECT_EQ(Game->Ingame->Mission->Name, c.Map);
        EXPECT_EQ(Game->Ingame->MissionKind, c.Kind);
        EXPECT_EQ(Game->Ingame->Screen, ScreenMain);
        EXPECT_EQ(ViewColumns, c.Columns);
        EXPECT_EQ(ViewRows, 7);
    }
}

TEST_F(IngameTest, MainScreenButtonsLeadToScreensAndBack) {
    TIngame* in = StartByMouse();
    ASSERT_NE(in, nullptr);
    struct {
        int Button;
        uint8_t Screen;
        int Back;
    } cases[] = {{BaseBriefing, ScreenBriefing, 1},
                 {BaseEquipment, ScreenEquipment, 1},
                 {BaseResearch, ScreenResearch, 1},
                 {BaseOptions, ScreenOptions, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        Click(c.Button);
        EXPECT_EQ(in->Screen, c.Screen);
        EXPECT_TRUE(Game->Menu->Active);
        // Lets the opened screen run for a few frames, so that a failure while it is shown turns
        // up in the error text checked at the end.
        Frame(3);
        Click(c.Back);
        EXPECT_EQ(in->Screen, ScreenMain);
    }
    // These two choices lead nowhere on the main screen. They must still leave the menu active,
    // just as a real change of screen does.
    for (int idle : {6, 7}) {
        HandleChoice(idle);
        EXPECT_EQ(in->Screen, ScreenMain);
        EXPECT_TRUE(Game->Menu->Active);
    }
    EXPECT_EQ(ErrorsText(), "");
}

TEST_F(IngameTest, BriefingShowsCurrentMapTextAndAnyButtonReturns) {
    TIngame* in = StartDirect();
    HandleChoice(BaseBriefing);
    ASSERT_EQ(in->Screen, ScreenBriefing);
    auto* table = dynamic_cast<TDXTable*>(in->Panel.get());
    ASSERT_NE(table, nullptr);
    // The text name from the map record is the key into the common texts, which ties a briefing to
    // its map.
    const TStr& text = *Game->CommonTexts->Items->Find(in->Mission->Map.TextName)->Strings;
    // Has to be an assertion, because the loop below indexes Lines up to the count of the text and
    // would read past the end of a shorter table.
    ASSERT_EQ(table->Lines.size(), static_cast<size_t>(text.Count));
    for (int i = 0; i < text.Count; ++i)
        EXPECT_EQ(table->Lines[i], text.Line(i));
    EXPECT_EQ(Game->Menu->Button(1).Caption, "Dal\x9A\xED");
    EXPECT_EQ(Game->Menu->Button(1).Top, 437);
    Click(1);
    EXPECT_EQ(in->Screen, ScreenMain);
    HandleChoice(BaseBriefing);
    // The only button checked on this screen is 1, yet a choice with another number leads back as
    // well.
    HandleChoice(7);
    EXPECT_EQ(in->Screen, ScreenMain);
}

TEST_F(IngameTest, MissionButtonStartsEngineAndKonecEndsGame) {
    TIngame* in = StartByMouse();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Game->ActorCount(), std::nullopt); // the engine exists, but no mission is shown
    Click(BaseStartMission);
    EXPECT_EQ(in->Screen, ScreenMission);
    // The number depends on the map a new campaign loads, so changing the actors of that map
    // changes it here too.
    EXPECT_EQ(in->Engine->ActorCount(), 612);
    EXPECT_EQ(Game->ActorCount(), 612);
    EXPECT_FALSE(Game->Menu->Active);
    Frame(5);
    EXPECT_EQ(in->Screen, ScreenMission);
    EXPECT_EQ(ErrorsText(), "");

    // A fresh game, left with button 8.
    delete Game->Ingame;
    Game->Ingame = nullptr;
    Game->Ingame = new TIngame(Game, TGameStart{StartCampaign, 0});
    // The variable in still points to the game deleted above, so from here on the checks go
    // through Game alone.
    Click(BaseLeaveGame);
    EXPECT_EQ(Game->State, StateMainMenu);
    EXPECT_EQ(Game->Ingame, nullptr);
    EXPECT_TRUE(Game->Menu->Active);
    // Runs the main menu for two frames after the game object is gone, to show that nothing in the
    // frame step still needs it.
    Frame(2);
    EXPECT_EQ(ErrorsText(), "");
}

// The first click on an item selects it and shows its figures, the second one sells or buys it.
// The armour has to be sold first because a worn one blocks the purchase. The money goes 820 + 600
// = 1420 and then 1420 - 1300 = 120, with one sound for each deal.
TEST_F(IngameTest, SellArmourThenBuyKevlarVest) {
    TIngame* in = StartDirect();
    Click(BaseEquipment);
    ASSERT_EQ(in->Screen, ScreenEquipment);
    // References into BaseData, so the later checks see each change without fetching the values
    // again.
    TKit& kit = in->BaseData.Kit[1];
    int32_t& money = in->BaseData.Money[1];
    ASSERT_EQ(money, 820);
    ASSERT_EQ(kit.Armor, 1);
    ASSERT_EQ(kit.Weapons[1], 1);
    const int sounds = Plays("BuySell");

    EXPECT_EQ(in->SelectedItemFigures().Name, "nil");
    EXPECT_TRUE(in->SelectedItemFigures().Lines.empty());
    // Buttons 6 and up stand for the weapon slots from 1 on, and button 5 for the armour.
    Click(6);
    const std::vector<std::string> laser{"\xDA\xE8innost: 10", "Kadence: 5 ran/s", "Cena: 350"};
    EXPECT_EQ(in->SelectedItemFigures().Lines, laser);
    // Selecting another item only moves the selection. The money stays at 820 until the same
    // button is clicked once more.
    Click(5);
    EXPECT_EQ(in->SelectedItem, 5);
    EXPECT_EQ(money, 820);
    const std::vector<std::string> uniform{"Ochrana: 5", "Cena: 600"};
    EXPECT_EQ(in->SelectedItemFigures().Name, "Standartn\xED Uniforma");
    EXPECT_EQ(in->SelectedItemFigures().Lines, uniform);
    Click(5);
    EXPECT_EQ(money, 1420);
    EXPECT_EQ(kit.Armor, 0);
    EXPECT_EQ(Plays("BuySell"), sounds + 1);

    // Scrolling clears the selection. Button 14 now offers armour 2 instead of armour 1, and with
    // a kept selection the next click would buy something whose figures have not been shown.
    Click(24);
    EXPECT_EQ(in->ArmorIndex, 2);
    EXPECT_EQ(in->SelectedItem, 0);
    Click(14);
    const std::vector<std::string> vest{"Ochrana: 12", "Cena: 1300"};
    EXPECT_EQ(in->SelectedItemFigures().Lines, vest);
    Click(14);
    EXPECT_EQ(money, 120);
    EXPECT_EQ(kit.Armor, 2);
    EXPECT_EQ(Plays("BuySell"), sounds + 2);
    EXPECT_EQ(ErrorsText(), "");
}

TEST_F(IngameTest, RefusedPurchasesChangeNothingAndStaySilent) {
    TIngame* in = StartDirect();
    HandleChoice(BaseEquipment);
    TKit& kit = in->BaseData.Kit[1];
    int32_t& money = in->BaseData.Money[1];
    // Each row is both the starting state and the expected one, since a refused purchase must
    // leave everything as it was. Element 0 of Weapons is not a slot: {0, 1, 2, 3} counts as full.
    // The sums are one below the price, 349 against 350 for the weapon and 599 against 600 for the
    // armour.
    struct {
        const char* What;
        int32_t Armor;
        std::array<int32_t, 4> Weapons;
        int32_t Money;
        int Button;
    } cases[] = {
        {"armour worn", 1, {0, 1, 0, 0}, 99999, 14},
        {"slots full", 1, {0, 1, 2, 3}, 99999, 15},
        {"weapon above money", 1, {0, 0, 0, 0}, 349, 15},
        {"armour above money", 0, {0, 1, 0, 0}, 599, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        kit.Armor = c.Armor;
        kit.Weapons = c.Weapons;
        money = c.Money;
        const int sounds = Plays("BuySell");
        // The first choice selects and the second tries to buy, so a single one would never reach
        // the refusal.
        HandleChoice(c.Button);
        HandleChoice(c.Button);
        EXPECT_EQ(kit.Armor, c.Armor);
        EXPECT_EQ(kit.Weapons, c.Weapons);
        EXPECT_EQ(money, c.Money);
        EXPECT_EQ(Plays("BuySell"), sounds);
        // Leaves the screen and opens it again, so that the next case starts on a freshly entered
        // one.
        HandleChoice(1);
        HandleChoice(BaseEquipment);
    }
}

TEST_F(IngameTest, PurchasesAtExactPriceFillLowestFreeSlot) {
    TIngame* in = StartDirect();
    HandleChoice(BaseEquipment);
    TKit& kit = in->BaseData.Kit[1];
    int32_t& money = in->BaseData.Money[1];
    // Slot 2 is taken on purpose: the first purchase must go into slot 1 and the next one must
    // skip to slot 3.
    kit.Weapons = {0, 0, 2, 0};
    money = 350; // exactly the price of the first shop weapon
    HandleChoice(15);
    HandleChoice(15);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(kit.Weapons, (std::array<int32_t, 4>{0, 1, 2, 0}));
    money = 700;
    HandleChoice(15); // still selected: each further click buys another copy
    EXPECT_EQ(kit.Weapons, (std::array<int32_t, 4>{0, 1, 2, 1}));
    EXPECT_EQ(money, 350);
    // Selling credits the full price.
    HandleChoice(7);
    // The choice before this one selected slot 2, this one sells it. Weapon 2 brings 550, so 350
    // becomes 900.
    HandleChoice(7);
    EXPECT_EQ(kit.Weapons[2], 0);
    EXPECT_EQ(money, 900);
}

TEST_F(IngameTest, ShopScrollingAndFacesStayInBounds) {
    TIngame* in = StartDirect();
    HandleChoice(BaseEquipment);
    HandleChoice(15);
    ASSERT_EQ(in->SelectedItem, 15);
    // Moves the weapon list down by one row and drops the selection. The second try leaves
    // WeaponTop at 2, the end of the list, and two steps back stop at 1 because the rows count
    // from 1.
    HandleChoice(26);
    EXPECT_EQ(in->SelectedItem, 0);
    EXPECT_EQ(in->WeaponTop, 2);
    HandleChoice(26);
    EXPECT_EQ(in->WeaponTop, 2);
    HandleChoice(25);
    HandleChoice(25);
    EXPECT_EQ(in->WeaponTop, 1);
    HandleChoice(24);
    HandleChoice(24);
    EXPECT_EQ(in->ArmorIndex, 2);
    HandleChoice(23);
    HandleChoice(23);
    EXPECT_EQ(in->ArmorIndex, 1);

    uint8_t& face = in->BaseData.Face[1];
    HandleChoice(3);
    EXPECT_EQ(face, 1);
    // Two presses more than there are faces pass the upper end from whatever number the loop
    // starts with. Face numbers count from 1, so the last valid one equals Count.
    for (int i = 0; i < Game->Faces->Count() + 2; ++i)
        HandleChoice(4);
    EXPECT_EQ(face, Game->Faces->Count());
    Frame(2); // the face picture of the last number exists
    EXPECT_EQ(ErrorsText(), "");
}

TEST_F(IngameTest, EditedNameIsKept) {
    TIngame* in = StartDirect();
    HandleChoice(BaseEquipment);
    // Looks the field up anew at each use, because changing the screen replaces the panel and a
    // stored pointer would then be stale. The cast gives null when the current panel is not an
    // edit field.
    auto field = [&] { return dynamic_cast<TDXEdit*>(in->Panel.get()); };
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->Text, in->BaseData.MemberName[1]);
    EXPECT_FALSE(field()->Editing);

    // Starts editing with button 2, empties the field and types the text, but leaves the field in
    // editing mode. How editing ends is what the three parts below differ in. The loop ends only
    // if each Delete key shortens the text.
    auto retype = [&](const std::string& text) {
        HandleChoice(2);
        ASSERT_TRUE(field()->Editing);
        while (!field()->Text.empty())
            Game->KeyDown(VK_DELETE, 0);
        for (char c : text)
            Game->KeyPress(c);
    };
    // Ended by Enter.
    retype("Karel");
    Game->KeyDown(VK_RETURN, 0);
    EXPECT_FALSE(field()->Editing);
    EXPECT_EQ(in->BaseData.MemberName[1], "Karel");
    // Ended by another button of the screen.
    retype("Jana");
    HandleChoice(4);
    EXPECT_FALSE(field()->Editing);
    EXPECT_EQ(in->BaseData.MemberName[1], "Jana");
    // Ended by leaving: the field shows the new name on the next visit.
    retype("Petr");
    HandleChoice(1);
    EXPECT_EQ(in->BaseData.MemberName[1], "Petr");
    HandleChoice(BaseEquipment);
    EXPECT_EQ(field()->Text, "Petr");
    // Keys reach the field only on this screen.
    HandleChoice(1);
    // Sent from the main screen, where the panel is no edit field, so the key must not change a
    // name.
    Game->KeyPress('X');
    EXPECT_EQ(in->BaseData.MemberName[1], "Petr");
    EXPECT_EQ(in->BaseData.MemberName[2], "Nezn\xE1m\xE1 Osoba");
}

TEST_F(IngameTest, ResearchShowsEstimatesAndFillsShop) {
    TIngame* in = StartDirect();
    Click(BaseResearch);
    ASSERT_EQ(in->Screen, ScreenResearch);
    auto* table = dynamic_cast<TDXTable*>(in->Panel.get());
    ASSERT_NE(table, nullptr);
    // The estimates are 60 % and 140 % of the real figures: an effect of 10 gives 6 - 14 and a
    // price of 700 gives 420 - 980. The literals are split because a hex escape takes in every hex
    // digit after it, so \xF8 directly followed by e would be read as one longer number.
    const std::vector<std::string> expected{"MW10 Laser",
                                            "P\xF8"
                                            "edpokl\xE1"
                                            "dan\xE1 \xFA\xE8innost: 6 - 14",
                                            "P\xF8"
                                            "edpokl\xE1"
                                            "dan\xE1 cena: 420 - 980",
                                            "N\xE1klady na v\xFDzkum: 600"};
    EXPECT_EQ(table->Lines, expected);
    EXPECT_EQ(table->Font.Name, "Arial CE");
    EXPECT_EQ(table->Font.Size, 10);
    // Figures whose 60 % and 140 % are not whole are rounded to the nearest.
    in->Research[2] = TResearchEntry{ResearchArmor, 2};
    Click(4);
    const std::vector<std::string> vest{"Kevlarov\xE1 Vesta",
                                        "P\xF8"
                                        "edpokl\xE1"
                                        "dan\xE1 ochrana: 7 - 17",
                                        "P\xF8"
                                        "edpokl\xE1"
                                        "dan\xE1 cena: 780 - 1820",
                                        "N\xE1klady na v\xFDzkum: 120"};
    ASSERT_EQ(in->ResearchIndex, 2);
    EXPECT_EQ(dynamic_cast<TDXTable*>(in->Panel.get())->Lines, vest);
    // Steps back to the first entry, so that the clicks below research the laser and not the vest.
    Click(3);

    const int sounds = Plays("research");
    // The first click only selects the entry, so the shop stays as it is and no sound plays. Each
    // later click puts weapon 5 into the next free row, first 5 and then 6, as the entry stays
    // selected.
    Click(2);
    EXPECT_TRUE(in->ResearchSelected);
    EXPECT_EQ(in->ShopWeapons[5], 0);
    EXPECT_EQ(Plays("research"), sounds);
    Click(2);
    EXPECT_EQ(in->ShopWeapons[5], 5);
    EXPECT_EQ(Plays("research"), sounds + 1);
    Click(2);
    EXPECT_EQ(in->ShopWeapons[6], 5);
    EXPECT_EQ(in->ShopWeapons[7], 0);
    EXPECT_EQ(Plays("research"), sounds + 2);
    EXPECT_EQ(ErrorsText(), "");
}

TEST_F(IngameTest, ResearchNavigationAndFullShop) {
    TIngame* in = StartDirect();
    HandleChoice(BaseResearch);
    // Both directions stay at entry 1: 3 because it is the first, 4 because no second entry is
    // filled yet. The selection is dropped all the same, although the index does not move.
    for (int b : {3, 4}) {
        SCOPED_TRACE(b);
        HandleChoice(2);
        HandleChoice(b);
        EXPECT_FALSE(in->ResearchSelected);
        EXPECT_EQ(in->ResearchIndex, 1);
    }
    // A full shop takes nothing more, silently.
    for (int i = 1; i <= ShopWeaponRows; ++i)
        in->ShopWeapons[i] = 1;
    const int sounds = Plays("research");
    // One choice to select and two that try to fill a row. With all rows taken neither of them
    // plays the sound.
    HandleChoice(2);
    HandleChoice(2);
    HandleChoice(2);
    EXPECT_EQ(Plays("research"), sounds);
    // An armour entry goes to the first free armour row.
    in->Research[2] = TResearchEntry{ResearchArmor, 3};
    // With entry 2 filled, the same choice that stayed at 1 above now moves on. It also drops the
    // selection left from before, so two more choices are needed to select and research.
    HandleChoice(4);
    EXPECT_EQ(in->ResearchIndex, 2);
    HandleChoice(2);
    HandleChoice(2);
    EXPECT_EQ(in->ShopArmors[3], 3);
    EXPECT_EQ(Plays("research"), sounds + 1);
    // Leaving clears the selection.
    HandleChoice(1);
    EXPECT_FALSE(in->ResearchSelected);
}

TEST_F(IngameTest, OptionLevelsStopAtTheirBounds) {
    TIngame* in = StartDirect();
    HandleChoice(BaseOptions);
    ASSERT_EQ(in->Screen, ScreenOptions);
    // The rows build on each other. A level starts at 5, so 6 presses down go one past 0, and from
    // there 11 presses up go one past 10. Level points to the member to check, which lets one loop
    // serve both settings.
    struct {
        int Button;
        int Presses;
        int32_t TGameSettings::*Level;
        int32_t Expected;
    } cases[] = {{OptionsMoveDown, 6, &TGameSettings::MoveLevel, 0},
                 {OptionsMoveUp, 11, &TGameSettings::MoveLevel, 10},
                 {OptionsAnimDown, 6, &TGameSettings::AnimLevel, 0},
                 {OptionsAnimUp, 11, &TGameSettings::AnimLevel, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        for (int i = 0; i < c.Presses; ++i)
            HandleChoice(c.Button);
        EXPECT_EQ(in->Options.*c.Level, c.Expected);
        EXPECT_TRUE(Game->Menu->Active);
    }
    // The sound levels must not move along with the two that were changed.
    EXPECT_EQ(in->Options.WaveLevel, 5);
    EXPECT_EQ(in->Options.MidiLevel, 5);
    // The game's settings change only on leaving.
    EXPECT_EQ(Game->Settings.MoveLevel, 5);
}

TEST_F(IngameTest, OptionSwitchesActAtOnceAndLeavingSaves) {
    TIngame* in = StartDirect();
    HandleChoice(BaseOptions);
    // A copy taken before any switch is pressed, so that after two pairs of presses the whole set
    // of display flags can be compared, not just the two bits under test.
    const TDXDrawOptions startOptions = Game->DxDraw->Options;

    HandleChoice(OptionsAcceleration);
    EXPECT_FALSE(in->Options.Acceleration);
    EXPECT_EQ(Game->DxDraw->Options & doHardware, 0u);
    HandleChoice(OptionsAcceleration);
    EXPECT_TRUE(in->Options.Acceleration);
    EXPECT_NE(Game->DxDraw->Options & doHardware, 0u);

    HandleChoice(OptionsFullScreen);
    EXPECT_TRUE(in->Options.FullScreen);
    EXPECT_NE(Game->DxDraw->Options & doFullScreen, 0u);
    HandleChoice(OptionsFullScreen);
    EXPECT_FALSE(in->Options.FullScreen);
    EXPECT_EQ(Game->DxDraw->Options, startOptions);

    // This switch reaches Game->Settings at once. The move level raised on the next step gets
    // there only with OptionsBack, where it turns from 5 into 6.
    HandleChoice(OptionsFrameRate);
    EXPECT_FALSE(Game->Settings.ShowFrameRate);
    HandleChoice(OptionsMoveUp);
    HandleChoice(OptionsBack);
    EXPECT_EQ(in->Screen, ScreenMain);
    EXPECT_EQ(Game->Settings.MoveLevel, 6);

    std::ifstream file(SettingsFile());
    ASSERT_TRUE(file) << SettingsFile();
    std::set<std::string> keys;
    std::string line, showFrameRate;
    while (std::getline(file, line)) {
        // Lines ending in CR LF keep the CR after getline on some platforms, and it would become
        // part of the value. Lines without an equals sign, such as the section heading, are
        // skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        keys.insert(line.substr(0, eq));
        if (line.substr(0, eq) == "ShowFrameRate") showFrameRate = line.substr(eq + 1);
    }
    // Comparing whole sets catches a missing key as well as one too many.
    EXPECT_EQ(keys, (std::set<std::string>{"MoveSpeed", "AnimSpeed", "Wave", "Midi", "Acceleration",
                                           "FullScreen", "ShowFrameRate"}));
    EXPECT_EQ(showFrameRate, "0");

    // A new game in the same run starts from the changed level.
    delete Game->Ingame;
    Game->Ingame = nullptr;
    Game->Ingame = new TIngame(Game, TGameStart{StartCampaign, 0});
    EXPECT_EQ(Game->Ingame->Options.MoveLevel, 6);
}

TEST_F(IngameTest, UnwritableSettingsFileIsReportedAndLeavesTheOptionsScreen) {
    // The temporary stream is closed at the end of this statement, so the file exists before its
    // write permission is taken away. The test needs an account bound by file permissions; one
    // that may write regardless ends in ADD_FAILURE.
    std::ofstream(SettingsFile()) << "[Settings]\r\n";
    namespace fs = std::filesystem;
    fs::permissions(SettingsFile(), fs::perms::owner_read | fs::perms::group_read);
    TIngame* in = StartDirect();
    HandleChoice(BaseOptions);
    try {
        HandleChoice(OptionsBack);
        ADD_FAILURE() << "saving into a read-only file raised nothing";
    } catch (const EGameError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + SettingsFile());
    }
    // The error comes out of the choice, yet the player must not be stuck on the options screen:
    // the main screen and an active menu are required even after a failed save.
    EXPECT_EQ(in->Screen, ScreenMain);
    EXPECT_TRUE(Game->Menu->Active);
}

TEST_F(IngameTest, CursorShowsWhatTheSelectedButtonDoes) {
    TIngame* in = StartDirect();
    HandleChoice(BaseEquipment);
    HandleChoice(14);
    const TRect r = Game->Menu->ButtonRect(14);
    // Two pixels inside the corner count as over the button, twenty outside as away from it.
    // Update has to run after each move, as that is where the new position takes effect on the
    // cursor.
    SimulateMouse(TPoint{r.Left + 2, r.Top + 2}, false);
    in->Update();
    const TPictureItem& buy = Game->CommonImages->Find("curbuy");
    // The pictures are told apart by size alone, so this works only while the cursors in the built
    // data differ in size.
    EXPECT_EQ(Game->Cursor->Picture.Width(), buy.Width());
    EXPECT_EQ(Game->Cursor->Picture.Height(), buy.Height());
    // Outside, a static picture gives way to the default one; an animated one stays.
    SimulateMouse(TPoint{r.Left - 20, r.Top - 20}, false);
    in->Update();
    const TPictureItem& shown = Game->Cursor->Animated ? buy : Game->CommonImages->Find("curdef");
    EXPECT_EQ(Game->Cursor->Picture.Width(), shown.Width());
    EXPECT_EQ(ErrorsText(), "");
}

TEST_F(IngameTest, SelectionFrameIsDrawnAroundSelectedButton) {
    TIngame* in = StartDirect();
    HandleChoice(BaseEquipment);
    const TDXBut& b = Game->Menu->Button(6);
    // A point midway along the button and 3 pixels above its top edge, where the frame runs but
    // the button itself does not reach.
    const int x = b.Left + b.Width / 2;
    const int y = b.Top - 3;
    const uint16_t red = ColorToRGB565(RGB(255, 0, 0));
    in->Draw();
    // Read before anything is selected. Without this value a background that is red at that point
    // would pass for the frame.
    const uint16_t before = Game->DxDraw->Surface.Pixel(x, y);
    HandleChoice(6);
    in->Draw();
    EXPECT_EQ(Game->DxDraw->Surface.Pixel(x, y), red);
    EXPECT_NE(before, red);
    // Briefing, equipment, research and options draw with the built data (the options screen is
    // left last, unsaved).
    for (int button : {BaseBriefing, BaseEquipment, BaseResearch, BaseOptions}) {
        SCOPED_TRACE(button);
        // Choice 1 leaves the current screen, so each button below is chosen from the main screen.
        HandleChoice(1);
        HandleChoice(button);
        Frame(2);
        EXPECT_EQ(ErrorsText(), "");
    }
}

} // namespace
