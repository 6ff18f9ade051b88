// The in-game object: creation, screens, the per-tick update, keys and the menu dispatch.
#include "ingame/IngameC.h"

#include "app/Game.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "engine/Engine.h"
#include "engine/Mission.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "widgets/Cursor.h"
#include "widgets/DXMenu.h"
#include "widgets/Panels.h"
#include "widgets/Tool.h"

namespace {

constexpr const char* CaptionNext = "Dal\x9A\xED";
constexpr int32_t BriefingButtonTop = 437;

const TMenuD& MenuDefinition(TMenuList* list, const char* name) {
    return *list->Items->Find(name)->Menu;
}

const TStr& TextTable(TTextList* list, const std::string& name) {
    return *list->Items->Find(name)->Strings;
}

} // namespace

TIngame::TIngame(TGAME* game, TGameStart start) : Game(game) {
    DxDraw = game->DxDraw;
    DXSound = game->DXSound;
    DXInput = game->DXInput;
    NGImages = game->NGImages;
    CommonImages = game->CommonImages;
    IGImages = game->IGImages;
    AgentFrames = game->AgentFrames;
    Base = game->Base;
    GEImages = game->GEImages;
    Faces = game->Faces;
    CommonWaves = game->CommonWaves;
    IGSounds = game->IGSounds;
    MenuList = game->MenuList;
    CommonTexts = game->CommonTexts;
    MapList = game->MapList;
    Menu = game->Menu;
    Campaign = CampaignMaps;
    Panel = std::make_unique<TDXTool>(game, TRect{0, 0, 0, 0});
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
    case ScreenBriefing: {
        Panel.reset();
        auto table = std::make_unique<TDXTable>(Game, TRect{0, 0, 640, 480});
        TDXTable* t = table.get();
        Panel = std::move(table);
        Menu->LoadDefinition(MenuDefinition(MenuList, "OKBut"));
        Menu->Buttons[1].Caption = CaptionNext;
        Menu->Buttons[1].Top = BriefingButtonTop;
        t->LoadText(2);
        t->Fill(TextTable(CommonTexts, Mission->Map.TextName));
        Menu->Active = true;
        break;
    }
    case ScreenMain:
        ComposeMainBackground();
        Menu->LoadDefinition(MenuDefinition(MenuList, "IngameMain"));
        Menu->Active = true;
        Panel.reset();
        Panel = std::make_unique<TDXBkg>(Game, TRect{0, 0, 640, 480});
        break;
    case ScreenEquipment: {
        Panel.reset();
        auto edit = std::make_unique<TDXEdit>(Game, TRect{170, 120, 300, 60});
        TDXEdit* e = edit.get();
        Panel = std::move(edit);
        e->StartEdit();
        Menu->LoadDefinition(MenuDefinition(MenuList, "Equip"));
        e->Text = BaseData.MemberName[Member];
        e->FontName = Menu->CaptionFont.Name;
        e->Editing = false;
        Menu->Active = true;
        break;
    }
    case ScreenResearch:
        Panel.reset();
        Panel = std::make_unique<TDXTable>(Game, TRect{210, 45, 380, 110});
        ShowResearch();
        Menu->LoadDefinition(MenuDefinition(MenuList, "Research"));
        Menu->Active = true;
        break;
    case ScreenMission:
        // The menu keeps its definition and stays inactive: the mission has no way back here.
        StartMission();
        break;
    case ScreenOptions:
        ComposeOptionsBackground();
        Menu->LoadDefinition(MenuDefinition(MenuList, "Opt"));
        Menu->Active = true;
        Panel.reset();
        Panel = std::make_unique<TDXBkg>(Game, TRect{0, 0, 640, 480});
        break;
    default:
        break;
    }
    Draw();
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
        if (SelectedItem != 0) UpdateCursorOver(SelectedItem, "curbuy");
        break;
    case ScreenResearch:
        if (ResearchSelected) UpdateCursorOver(2, "curres");
        break;
    case ScreenMission:
        Engine->Update();
        break;
    default:
        break;
    }
}

TDXEdit* TIngame::NameField() const {
    if (Screen != ScreenEquipment) return nullptr;
    return dynamic_cast<TDXEdit*>(Panel.get());
}

void TIngame::EndNameEdit() {
    TDXEdit* field = NameField();
    if (field == nullptr || !field->Editing) return;
    field->Editing = false;
    BaseData.MemberName[Member] = field->Text;
}

void TIngame::KeyDown(uint16_t key, TShiftState shift) {
    (void)shift;
    TDXEdit* field = NameField();
    if (field == nullptr) return;
    const bool wasEditing = field->Editing;
    field->KeyDown(key);
    // Enter ends editing inside the field; what was typed becomes the member's name.
    if (wasEditing && !field->Editing) BaseData.MemberName[Member] = field->Text;
}

void TIngame::KeyPress(char key) {
    if (TDXEdit* field = NameField()) field->KeyPress(key);
}

void TIngame::HandleMenu() {
    const int32_t button = Menu->Selected;
    switch (Screen) {
    case ScreenBriefing:
        SetScreen(ScreenMain);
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

void TIngame::HandleMainMenu(int32_t button) {
    switch (button) {
    case BaseStartMission:
        SetScreen(ScreenMission);
        break;
    case BaseBriefing:
        SetScreen(ScreenBriefing);
        break;
    case BaseEquipment:
        SetScreen(ScreenEquipment);
        break;
    case BaseResearch:
        SetScreen(ScreenResearch);
        break;
    case BaseOptions:
        SetScreen(ScreenOptions);
        break;
    case BaseLeaveGame:
        // Frees this object: nothing of it may be touched afterwards.
        Game->EndGame();
        return;
    default:
        Menu->Active = true;
        break;
    }
}

int32_t TIngame::ShopArmor(int32_t row) const {
    return row >= 1 && row <= ShopArmorRows ? ShopArmors[row] : 0;
}

int32_t TIngame::ShopWeapon(int32_t row) const {
    return row >= 1 && row <= ShopWeaponRows ? ShopWeapons[row] : 0;
}
