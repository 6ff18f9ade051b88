/*
 * Runs the game's screens as a state machine around one menu, one panel slot and the in-game
 * object. SetState prepares the menu and panel a screen needs and draws it; Update polls the input
 * and passes a menu choice to HandleMenu, which mostly answers with another SetState. StartGame
 * and EndGame also exchange the menu screens' pictures for the in-game ones, so resources have to
 * be loaded before the state that draws them is entered. Shutdown ends with the object deleting
 * itself.
 */
#include "app/Game.h"

#include <memory>

#include "app/Draw.h"
#include "app/Main.h"
#include "data/GameTexts.h"
#include "data/MapList.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "engine/Engine.h"
#include "ingame/IngameC.h"
#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Mouse.h"
#include "platform/Picture.h"
#include "platform/Sound.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"
#include "widgets/Cursor.h"
#include "widgets/DXMenu.h"
#include "widgets/Layout.h"
#include "widgets/Look.h"
#include "widgets/Panels.h"

// Shutdown sets this back to null when it still points to the object being deleted.
TGAME* Game = nullptr;

namespace {

constexpr uint16_t BannerSize = 24;
constexpr const char* VersionText = "The Game v0.3-Nov2000";
constexpr int32_t StoryButtonTop = 430;
// Added to every pixel of the load-game and new-game backgrounds.
constexpr TColor ScreenTint = RGB(0, 55, 55);
constexpr unsigned StartDelayMs = 300;
constexpr unsigned ClosingDelayMs = 500;
constexpr const char* MenuDefinitionsFile = "data/menudef.dmn";
constexpr const char* CommonPicturesFile = "data/com.dgr";
constexpr const char* MenuPicturesFile = "data/ng.dgr";
// Takes the menu's name, the file and the excess, in that order.
constexpr const char* SMenuOutOfBounds = "Menu \"%s\" in %s asks for %s";

// A damaged definition is refused as its file is read, before a screen asks for what it says.
void CheckMenuDefinitions(const TMenuList& list) {
    for (int32_t i = 0; i < list.Items->Count(); ++i) {
        const TMenuCollectionItem* item = list.Items->Item(i);
        // An empty text means the record asks for nothing beyond the limits.
        const std::string excess = MenuDefinitionExcess(DecodeMenuRecord(item->Menu->Data));
        if (excess.empty()) continue;
        const std::string file = FileNameToCp1250(Locations::DataPath(MenuDefinitionsFile));
        RaiseError(
            FormatMessage(SMenuOutOfBounds, item->Name().c_str(), file.c_str(), excess.c_str()));
    }
}

// Each panel kind draws itself; the slot may hold any of them.
void DrawPanel(TDXTool* panel) {
    // A plain TDXTool, such as the constructor puts into the slot, matches none of the casts and
    // draws nothing; neither does a null slot.
    if (auto* table = dynamic_cast<TDXTable*>(panel))
        table->Draw();
    else if (auto* bkg = dynamic_cast<TDXBkg*>(panel))
        bkg->Draw();
    else if (auto* edit = dynamic_cast<TDXEdit*>(panel))
        edit->Draw();
}

} // namespace

TGAME::TGAME(TF* form)
    : TGameBase{{&form->NGImages, &form->CommonImages, &form->IGImages, &form->AgentFrames,
                 &form->Base, &form->GEImages, &form->Faces, &form->CommonWaves, &form->IGSounds,
                 &form->MenuList, &form->CommonTexts, &form->MapList},
                &form->DxDraw} {
    ShowCursor(false);
    Form = form;
    DXSound = &form->DXSound;
    DXInput = &form->DXInput;
    // A constructor that throws gets no destructor call, so the catch block frees what was made
    // and shows the system pointer again. FreeOwned then needs the pointers not yet filled to be
    // null.
    try {
        LoadResources(ResourcesCommon);
        LoadResources(ResourcesMenuScreens);
        Settings = TGameSettings{};
        LoadSettings();
        // The colour table of the picture lists only matters to a palette display; this one
        // has 16 bits per pixel.
        Menu = new TDXMenu(this, DxDraw, DXSound, *this);
        Cursor = new TDXCursor(this);
        Panel = new TDXTool(this, TPanelBox{});
        Menu->Active = true;
        // Comes last because SetState looks up a menu definition, loads it into Menu and draws
        // with Cursor.
        SetState(StateMainMenu);
    } catch (...) {
        FreeOwned();
        ShowCursor(true);
        throw;
    }
}

TGAME::~TGAME() {
    FreeOwned();
    // These three are borrowed from the form, so they are forgotten rather than deleted.
    DxDraw = nullptr;
    DXSound = nullptr;
    DXInput = nullptr;
    ShowCursor(true);
}

// Each pointer is nulled after its delete, so a second call does nothing.
void TGAME::FreeOwned() {
    // The in-game object still uses the menu while it goes.
    delete Ingame;
    Ingame = nullptr;
    delete Cursor;
    Cursor = nullptr;
    delete Menu;
    Menu = nullptr;
    delete Panel;
    Panel = nullptr;
}

// No value means that no mission is running, which differs from a mission with zero actors.
std::optional<int> TGAME::ActorCount() const {
    if (State != StateInGame || !Ingame || Ingame->Screen != ScreenMission || !Ingame->Engine)
        return std::nullopt;
    return Ingame->Engine->ActorCount();
}

// The result refers to the list's own record, not a copy, so it should not be held across a reload
// of MenuList.
const TMenuD& TGAME::FindMenu(const std::string& name) const {
    return *MenuList->Items->Find(name)->Menu;
}

// Takes ownership of PANEL and deletes the old one. Passing the current panel would leave the slot
// pointing to freed memory.
void TGAME::ReplacePanel(TDXTool* panel) {
    delete Panel;
    Panel = panel;
}

// The common group stays loaded, while the menu-screen and in-game groups each clear pictures of
// the other before loading their own. An unknown group changes nothing.
void TGAME::LoadResources(uint8_t group) {
    switch (group) {
    case ResourcesCommon:
        CommonImages->LoadFromFile(CommonPicturesFile);
        MenuList->LoadFromFile(MenuDefinitionsFile);
        CheckMenuDefinitions(*MenuList);
        CommonWaves->LoadFromFile("data/com.dsn");
        CommonTexts->LoadFromFile("data/com.dtx");
        break;
    case ResourcesMenuScreens:
        IGImages->Clear();
        AgentFrames->Clear();
        MapList->Clear();
        Base->Clear();
        GEImages->Clear();
        Faces->Clear();
        NGImages->LoadFromFile(MenuPicturesFile);
        break;
    case ResourcesInGame:
        NGImages->Clear();
        IGImages->LoadFromFile("data/ig.dgr");
        AgentFrames->LoadFromFile("data/agents.dgr");
        Base->LoadFromFile("data/base.dgr");
        GEImages->LoadFromFile("data/guns.dgr");
        Faces->LoadFromFile("data/faces.dgr");
        IGSounds->LoadFromFile("data/ig.dsn");
        MapList->LoadFromFile("data/maps.dma");
        break;
    default:
        break;
    }
}

// Names the same two picture files the constructor loads first, through the same constants, so the
// two places stay in step.
void TGAME::DecodeFirstPicturesAhead() {
    TDXImageList::DecodeAhead({CommonPicturesFile, MenuPicturesFile});
}

void TGAME::SetState(uint8_t state) {
    // Set before anything else because the Draw at the end chooses by it. States without a case
    // below, such as StateLoading and StateInGame, are only recorded and drawn.
    State = state;
    switch (state) {
    case StateMainMenu:
        Menu->LoadDefinition(FindMenu("main"));
        Menu->Active = true;
        break;
    case StateStory: {
        auto* table = new TDXTable(this, StoryTableBox);
        ReplacePanel(table);
        table->LoadText(1);
        Menu->LoadDefinition(FindMenu("okbut"));
        // Caption and position are changed after LoadDefinition, on the button it has just loaded.
        Menu->Button(1).Caption = GameText(TGameText::Next);
        Menu->Button(1).Top = StoryButtonTop;
        Menu->Active = true;
        break;
    }
    case StateLoadGame:
    case StateNewGame:
        Menu->LoadDefinition(FindMenu(state == StateLoadGame ? "loadgame" : "newgame"));
        Menu->Active = true;
        // The tint goes onto whatever the previous screen left on the surface. Draw paints no
        // background picture for these two states, only the TDXBkg made next and the menu.
        DxDraw->Surface.FillRectAdd(ScreenRect, ScreenTint);
        ReplacePanel(new TDXBkg(this, FullScreenBox));
        break;
    case StateInformation: {
        auto* table = new TDXTable(this, InfoTableBox);
        ReplacePanel(table);
        table->LoadText(0);
        Menu->LoadDefinition(FindMenu("info"));
        Menu->Active = true;
        break;
    }
    default:
        break;
    }
    Draw();
}

// Later calls paint over earlier ones, so backgrounds come first and the pointer last.
void TGAME::Draw() {
    TSurface& surface = DxDraw->Surface;
    switch (State) {
    case StateMainMenu:
        NGImages->Find("menubkg").Draw(surface, 0, 0, 0);
        Menu->Draw();
        DrawCaption(DxDraw, 10, 465, VersionText, "Arial", Yellow, 8);
        break;
    case StateStory:
        NGImages->Find("storybkg").Draw(surface, 0, 0, 0);
        DrawPanel(Panel);
        Menu->Draw();
        break;
    case StateLoadGame:
    case StateNewGame:
        DrawPanel(Panel);
        Menu->Draw();
        break;
    case StateInformation:
        // Unlike the other screens with a panel, this one draws the menu first, so the table and
        // the logo lie over it.
        Menu->Draw();
        DrawPanel(Panel);
        CommonImages->Find("logo").Draw(surface, 390, 380, 0);
        break;
    case StateInGame:
        if (Ingame) Ingame->Draw();
        break;
    case StateLoading:
        DrawBanner(DxDraw, GameText(TGameText::Loading), CommonImages->Find("menu"), TitleFace,
                   Yellow, BannerSize);
        // Presented at once: the banner stays up while the game loads.
        DxDraw->Flip();
        break;
    default:
        break;
    }
    // The loading banner has already been presented by now, and the closing screen is drawn by
    // Shutdown without a pointer.
    if (State != StateClosing && State != StateLoading) Cursor->Draw();
}

// Gives everything that can change the main menu's picture, or no value when the picture cannot be
// described that way: on another screen, during a button press or with an animated pointer.
std::optional<TStillLook> TGAME::StillLook() const {
    // The main menu's pictures, menu and caption stay as SetState left them until the next
    // change of screen; what moves is the pointer and the buttons' looks under it.
    if (State != StateMainMenu || !Menu || !Menu->Active || Menu->PressTimer != 0 || !Cursor ||
        Cursor->Animated)
        return std::nullopt;
    TStillLook look;
    look.Pointer = GetCursorPos();
    // Buttons count from 1, so entry 0 of the look is left untouched and its array needs
    // ButtonCount + 1 entries.
    for (int k = 1; k <= Menu->ButtonCount; ++k)
        look.ButtonStates[static_cast<size_t>(k)] =
            Menu->Buttons[static_cast<size_t>(k)].ButtonState;
    look.ShowFrameRate = Settings.ShowFrameRate;
    return look;
}

void TGAME::Update() {
    // In the mission the controllers walk and fire; everywhere else they point and click.
    DXInput->MenuPointer = !(State == StateInGame && Ingame && Ingame->Screen == ScreenMission);
    DXInput->FrameTime = FrameTime;
    DXInput->Update();
    // An inactive menu is not asked at all, so a screen that stays open after a choice has to set
    // Active again.
    if (Menu->Active && Menu->Update()) {
        // Quitting frees this object: only the form, which outlives it, may be asked afterwards.
        TF* form = Form;
        HandleMenu();
        if (form->Closed()) return;
    }
    // Panel is looked at only now because HandleMenu may have replaced it.
    if (auto* table = dynamic_cast<TDXTable*>(Panel); table && table->Scrollable) table->Update();
    if (State == StateInGame && Ingame) Ingame->Update();
}

void TGAME::HandleMenu() {
    // Copied before any SetState, which loads another definition into the same Menu.
    const int32_t selected = Menu->Selected;
    switch (State) {
    case StateMainMenu:
        switch (selected) {
        case MainMenuNewGame:
            SetState(StateNewGame);
            break;
        case MainMenuLoadGame:
            SetState(StateLoadGame);
            break;
        case MainMenuInformation:
            SetState(StateInformation);
            break;
        case MainMenuQuit:
            Form->Quit();
            // Returns at once, since the object may no longer exist after Quit.
            return;
        default:
            break;
        }
        break;
    case StateStory:
        // The story screen has one way on, so the selection is not looked at.
        StartGame();
        break;
    case StateLoadGame:
        if (selected == LoadGameBack)
            SetState(StateMainMenu);
        else
            Menu->Active = true;
        break;
    case StateNewGame:
        switch (selected) {
        case NewGameCampaign:
            SetState(StateStory);
            break;
        case NewGameLoadGame:
            SetState(StateLoadGame);
            break;
        case NewGameBack:
            SetState(StateMainMenu);
            break;
        default:
            Menu->Active = true;
            break;
        }
        break;
    case StateInformation:
        if (selected == InformationBack)
            SetState(StateMainMenu);
        else
            Menu->Active = true;
        break;
    case StateInGame:
        if (Ingame) Ingame->HandleMenu();
        break;
    default:
        break;
    }
}

// Keys reach only the in-game object; on the other screens they are dropped here.
void TGAME::KeyDown(uint16_t key, TShiftState shift) {
    if (State == StateInGame && Ingame) Ingame->KeyDown(key, shift);
}

void TGAME::KeyPress(char key) {
    if (State == StateInGame && Ingame) Ingame->KeyPress(key);
}

void TGAME::StartGame() {
    TGameStart start;
    // The mode follows from the screen the start came from, so it must be read before StateLoading
    // replaces State.
    if (State == StateStory) {
        start.Mode = StartCampaign;
        start.Slot = 0;
    } else if (State == StateUnused) {
        start.Mode = StartSingleMission;
        start.Slot = 0;
    } else {
        start.Mode = StartFromSlot;
        // Only the low byte is kept: 3 stays 3, while 257 would become 1.
        start.Slot = static_cast<uint8_t>(Menu->Selected & 0xFF);
    }
    SetState(StateLoading);
    ::Sleep(StartDelayMs);
    // Loaded before TIngame is constructed and before StateInGame draws it.
    LoadResources(ResourcesInGame);
    delete Ingame;
    // Nulled before the new object is made: if its constructor throws, Ingame does not point to
    // the deleted one.
    Ingame = nullptr;
    Ingame = new TIngame(this, start);
    SetState(StateInGame);
}

void TGAME::EndGame() {
    // Must come first, because SetState draws the main menu's background from NGImages, which the
    // in-game group had cleared.
    LoadResources(ResourcesMenuScreens);
    SetState(StateMainMenu);
    delete Ingame;
    Ingame = nullptr;
}

// Deletes the object on the way out, so it must have been created with new, and the caller may not
// touch it afterwards.
void TGAME::Shutdown() {
    // The object goes away however the banner fares.
    struct TFreeGame {
        TGAME* Self;
        ~TFreeGame() {
            // Another object may have taken the global's place; then it is left alone.
            if (Game == Self) Game = nullptr;
            delete Self;
        }
    } freeGame{this};
    // Draw has no case for this state, so nothing but the banner appears on the cleared surface.
    SetState(StateClosing);
    DxDraw->Surface.Fill(0);
    // Menu and CommonImages are still usable here, as the guard deletes the object only after the
    // delay below.
    DrawBanner(DxDraw, GameText(TGameText::Closing), CommonImages->Find("menu"),
               Menu->CaptionFont.Name, Yellow, BannerSize);
    DxDraw->Flip();
    ::Sleep(ClosingDelayMs);
}
