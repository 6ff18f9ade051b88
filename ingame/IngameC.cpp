// The in-game object: creation, the start of a game, and the dispatch of screens, updates and
// menu choices to the screen shown (each screen lives in its own file).
#include "ingame/IngameC.h"

#include "app/Game.h"
#include "engine/Engine.h"
#include "engine/Mission.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "widgets/Cursor.h"
#include "widgets/DXMenu.h"
#include "widgets/Panels.h"
#include "widgets/Tool.h"

TIngame::TIngame(TGAME* game, TGameStart start) : TGameLists(*game), Game(game) {
    DxDraw = game->DxDraw;
    DXSound = game->DXSound;
    DXInput = game->DXInput;
    Menu = game->Menu;
    Campaign = CampaignMaps;
    Panel = std::make_unique<TDXTool>(game, TPanelBox{});
    Mission = std::make_unique<TMission>(this, MapList);
    // The squad, shop and research lists start from their member initialisers.
    Options = game->Settings;
    Member = 1;
    Start(start.Mode);
    // The engine copies the tiles of the map loaded now, so it comes after the first mission.
    TEngineSetup setup{
        DxDraw, DXInput, Base, AgentFrames, GEImages, Mission->Map.Tiles.data(), &game->FrameTime};
    Engine = std::make_unique<TEngine>(this, setup);
    SetViewMode(MissionKind);
}

TIngame::~TIngame() {
    Mission.reset();
    Panel.reset();
    Engine.reset();
    Game = nullptr;
    DxDraw = nullptr;
    DXSound = nullptr;
    DXInput = nullptr;
    Menu = nullptr;
}

void TIngame::Start(uint8_t mode) {
    if (mode == StartSingleMission) {
        MissionKind = MissionSingle;
        Mission->LoadMap("Single");
    } else {
        // A start from a chosen slot has no meaning of its own yet; it starts the campaign too,
        // so that every start has a mission and a screen.
        MissionKind = MissionCampaign;
        Mission->LoadMap(Campaign[1]);
    }
    SetScreen(ScreenMain);
}

void TIngame::SetViewMode(uint8_t kind) {
    MissionKind = kind;
    if (!Engine) return;
    if (kind == MissionCampaign) {
        Engine->ViewMode = 1;
        ViewColumns = 9;
        ViewRows = 7;
    } else if (kind == MissionSingle) {
        Engine->ViewMode = 2;
        ViewColumns = 5;
        ViewRows = 7;
    }
}

void TIngame::SetScreen(uint8_t screen) {
    Screen = screen;
    switch (screen) {
    case ScreenBriefing:
        EnterBriefing();
        break;
    case ScreenMain:
        EnterMain();
        break;
    case ScreenEquipment:
        EnterEquipment();
        break;
    case ScreenResearch:
        EnterResearch();
        break;
    case ScreenMission:
        // The menu keeps its definition and stays inactive: the mission has no way back here.
        StartMission();
        break;
    case ScreenOptions:
        EnterOptions();
        break;
    default:
        break;
    }
    Draw();
}

void TIngame::ShowOverComposedBackground(const char* menuName) {
    Menu->LoadDefinition(Game->FindMenu(menuName));
    Menu->Active = true;
    ReplacePanel<TDXBkg>(FullScreenBox);
}

void TIngame::StartMission() {
    Engine->StartMission();
}

void TIngame::UpdateCursorOver(int button, const char* insideName) {
    const TDXBut& b = Menu->Button(button);
    // The stored rectangle, as the screen draws the frame, not offset by the menu's origin.
    if (PtInRect(Bounds(b.Left, b.Top, b.Width, b.Height), GetCursorPos())) {
        Game->Cursor->SetPicture(CommonImages->Find(insideName));
    } else if (!Game->Cursor->Animated) {
        Game->Cursor->SetPicture(CommonImages->Find("curdef"));
    }
}

void TIngame::Update() {
    switch (Screen) {
    case ScreenEquipment:
        UpdateEquipment();
        break;
    case ScreenResearch:
        UpdateResearch();
        break;
    case ScreenMission:
        Engine->Update();
        break;
    default:
        break;
    }
}

void TIngame::HandleMenu() {
    const int32_t button = Menu->Selected;
    switch (Screen) {
    case ScreenBriefing:
        HandleBriefingMenu();
        break;
    case ScreenMain:
        HandleMainMenu(button);
        break;
    case ScreenEquipment:
        HandleEquipmentMenu(button);
        break;
    case ScreenResearch:
        HandleResearchMenu(button);
        break;
    case ScreenOptions:
        HandleOptionsMenu(button);
        break;
    default:
        break;
    }
}

int32_t TIngame::ShopArmor(int32_t row) const {
    return row >= 1 && row <= ShopArmorRows ? ShopArmors[row] : 0;
}

int32_t TIngame::ShopWeapon(int32_t row) const {
    return row >= 1 && row <= ShopWeaponRows ? ShopWeapons[row] : 0;
}
