// The game in progress between missions: the squad, the shop, research, options and the six
// base screens, with the tactical engine owned for the mission screen.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Settings.h"
#include "data/GameTexts.h"
#include "ingame/Items.h"
#include "platform/Keys.h"
#include "platform/Types.h"
#include "widgets/Layout.h"

class TDXDraw;
class TDXSound;
class TDXInput;
class TDXMenu;
class TDXTool;
class TDXTable;
class TDXBkg;
class TDXEdit;
class TEngine;
class TMission;

// Squad members, kit slots, shop rows and research entries are numbered from 1 as the screens
// and the menus number them; the arrays below keep element 0 unused so the numbers index them
// directly.

inline constexpr int MemberCount = 2;
inline constexpr int KitWeaponSlots = 3;
inline constexpr int ShopArmorRows = 5;
inline constexpr int ShopWeaponRows = 20;
inline constexpr int ResearchEntries = 30;

// Armour pictures follow the weapon pictures in the gun list.
inline constexpr int ArmorPictureOffset = 50;

// What one squad member carries: an armour kind and three weapon kinds, 0 for an empty slot.
struct TKit {
    int32_t Armor = 0;
    std::array<int32_t, KitWeaponSlots + 1> Weapons{};
};

// One entry of the research list: Kind 0 armour, 1 weapon; Value 0 is no entry.
struct TResearchEntry {
    uint8_t Kind = 0;
    int32_t Value = 0;
};

inline constexpr uint8_t ResearchArmor = 0;
inline constexpr uint8_t ResearchWeapon = 1;

// The squad as a new game finds it.
struct TBaseData {
    std::array<uint8_t, MemberCount + 1> Face{0, 1, 2};
    std::array<std::string, MemberCount + 1> MemberName{"", GameText(TGameText::FirstMemberName),
                                                        GameText(TGameText::SecondMemberName)};
    std::array<int32_t, MemberCount + 1> Money{0, 820, 820};
    std::array<TKit, MemberCount + 1> Kit{TKit{}, TKit{1, {0, 1, 0, 0}}, TKit{1, {0, 1, 0, 0}}};
};

// The base's screens, the values of TIngame::Screen. Each screen's entering, drawing and menu
// handling is in its own file (Briefing, MainScreen, Equipment, Research, Options); the mission
// screen is the engine's.
inline constexpr uint8_t ScreenBriefing = 0;
inline constexpr uint8_t ScreenMain = 1;
inline constexpr uint8_t ScreenEquipment = 2;
inline constexpr uint8_t ScreenResearch = 3;
inline constexpr uint8_t ScreenMission = 4;
inline constexpr uint8_t ScreenOptions = 5;

// The buttons of the main screen and of the options screen, as Menu->Selected numbers them; the
// other screens name theirs in their own files.
inline constexpr int32_t BaseStartMission = 1;
inline constexpr int32_t BaseBriefing = 2;
inline constexpr int32_t BaseEquipment = 3;
inline constexpr int32_t BaseResearch = 4;
inline constexpr int32_t BaseOptions = 5;
inline constexpr int32_t BaseLeaveGame = 8;
inline constexpr int32_t OptionsBack = 1;
inline constexpr int32_t OptionsMoveDown = 2;
inline constexpr int32_t OptionsMoveUp = 3;
inline constexpr int32_t OptionsAnimDown = 4;
inline constexpr int32_t OptionsAnimUp = 5;
inline constexpr int32_t OptionsAcceleration = 6;
inline constexpr int32_t OptionsFullScreen = 7;
inline constexpr int32_t OptionsFrameRate = 8;

// MissionKind values.
inline constexpr uint8_t MissionCampaign = 0;
inline constexpr uint8_t MissionSingle = 1;

class TIngame : public TGameLists {
public:
    TIngame(TGAME* game, TGameStart start);
    ~TIngame();
    TIngame(const TIngame&) = delete;
    TIngame& operator=(const TIngame&) = delete;

    TGAME* Game;
    TDXDraw* DxDraw;
    TDXSound* DXSound;
    TDXInput* DXInput;
    std::unique_ptr<TEngine> Engine;
    TBaseData BaseData;
    TDXMenu* Menu; // the game's widget, shared
    uint8_t Screen = ScreenMain;
    std::unique_ptr<TDXTool> Panel;
    uint8_t SelectedItem = 0; // equipment button 5..22, 0 for none
    int32_t ArmorIndex = 1;
    int32_t WeaponTop = 1;
    std::array<int32_t, ShopArmorRows + 1> ShopArmors{0, 1, 2, 0, 0, 0};
    std::array<int32_t, ShopWeaponRows + 1> ShopWeapons{0, 1, 2, 3, 4};
    bool ResearchSelected = false;
    int32_t ResearchIndex = 1;
    std::array<TResearchEntry, ResearchEntries + 1> Research{TResearchEntry{},
                                                             TResearchEntry{ResearchWeapon, 5}};
    TGameSettings Options;
    TCamp Campaign;
    std::unique_ptr<TMission> Mission;
    uint8_t MissionKind = MissionCampaign;
    uint8_t Member = 1;

    void Start(uint8_t mode);
    void SetViewMode(uint8_t kind);
    void SetScreen(uint8_t screen);
    void Draw();
    void Update();
    void KeyDown(uint16_t key, TShiftState shift);
    void KeyPress(char key);
    void HandleMenu();
    void StartMission();

    // Equipment screen.
    void Trade();
    // The name and the figure lines that the equipment screen writes for the selected button's
    // item: "nil" and no lines when no item is selected.
    struct TItemFigures {
        std::string Name;
        std::vector<std::string> Lines;
    };
    TItemFigures SelectedItemFigures() const;
    // Research screen: refills the panel for the entry shown.
    void ShowResearch();

    // The shop's offer at a row number; rows outside the list are empty.
    int32_t ShopArmor(int32_t row) const;
    int32_t ShopWeapon(int32_t row) const;

private:
    void EnterBriefing();
    void DrawBriefing();
    void HandleBriefingMenu();

    void EnterMain();
    void ComposeMainBackground();
    void DrawMain();
    void HandleMainMenu(int32_t button);

    void EnterEquipment();
    void DrawEquipment();
    void UpdateEquipment();
    void HandleEquipmentMenu(int32_t button);
    // The name field of the equipment screen, or nothing on other screens.
    TDXEdit* NameField() const;
    // Ends the name field's editing and keeps what the player typed.
    void EndNameEdit();

    void EnterResearch();
    void DrawResearch();
    void UpdateResearch();
    void HandleResearchMenu(int32_t button);

    void EnterOptions();
    void ComposeOptionsBackground();
    void DrawOptions();
    void HandleOptionsMenu(int32_t button);

    // Shared by the screens: the old panel goes before the new one of that kind is made.
    template <typename TPanel> TPanel* ReplacePanel(TPanelBox box) {
        Panel.reset();
        auto panel = std::make_unique<TPanel>(Game, box);
        TPanel* made = panel.get();
        Panel = std::move(panel);
        return made;
    }
    // The background just composed on the back surface becomes the panel that restores it
    // every frame, under the menu of that name.
    void ShowOverComposedBackground(const char* menuName);
    // The snapshot panel, when the screen has one.
    void DrawComposedBackground();
    void DrawFinanceLine();
    // A line centred in the strip between the kit and the shop.
    void DrawCentredInStrip(int y, const std::string& text);
    void DrawSelectionFrame(int button);
    void DrawItemPicture(int pictureIndex, int button);
    void UpdateCursorOver(int button, const char* insideName);
};
