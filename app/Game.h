// The single game object: devices, lists, the menu-screen state machine and the game in progress.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "platform/Keys.h"
#include "widgets/GameBase.h"

class TF;
class TDXSound;
class TDXInput;
class TDXMenu;
class TDXCursor;
class TDXTool;
class TIngame;
class TMenuD;

// TGameStart::Mode values.
inline constexpr uint8_t StartSingleMission = 0;
inline constexpr uint8_t StartCampaign = 1;
inline constexpr uint8_t StartFromSlot = 2;

// Handed by StartGame to the in-game object.
struct TGameStart {
    uint8_t Mode = StartSingleMission;
    uint8_t Slot = 0;
};

// The groups of TGAME::LoadResources: the menu-screen and the in-game pictures are never loaded
// together.
inline constexpr uint8_t ResourcesCommon = 0;
inline constexpr uint8_t ResourcesMenuScreens = 1;
inline constexpr uint8_t ResourcesInGame = 2;

// The values of TGAME::State, one byte as it is stored.
inline constexpr uint8_t StateMainMenu = 0;
// No screen of its own; a game started from it would be a single mission.
inline constexpr uint8_t StateUnused = 1;
inline constexpr uint8_t StateStory = 2;
inline constexpr uint8_t StateLoadGame = 3;
inline constexpr uint8_t StateNewGame = 4;
inline constexpr uint8_t StateInformation = 5;
inline constexpr uint8_t StateClosing = 6;
inline constexpr uint8_t StateInGame = 7;
inline constexpr uint8_t StateLoading = 8;

// The buttons TGAME::HandleMenu reacts to, as Menu->Selected numbers them, per state.
inline constexpr int32_t MainMenuNewGame = 1;
inline constexpr int32_t MainMenuLoadGame = 2;
inline constexpr int32_t MainMenuInformation = 3;
inline constexpr int32_t MainMenuQuit = 4;
inline constexpr int32_t NewGameCampaign = 1;
inline constexpr int32_t NewGameLoadGame = 2;
inline constexpr int32_t NewGameBack = 3;
inline constexpr int32_t LoadGameBack = 11;
inline constexpr int32_t InformationBack = 2;

class TGAME : public TGameBase {
public:
    explicit TGAME(TF* form);
    ~TGAME();
    TGAME(const TGAME&) = delete;
    TGAME& operator=(const TGAME&) = delete;

    TDXSound* DXSound;
    TDXInput* DXInput;
    TF* Form;
    TDXMenu* Menu = nullptr;
    TDXCursor* Cursor = nullptr;
    TDXTool* Panel = nullptr;
    uint8_t State = 0;
    TGameSettings Settings;
    TIngame* Ingame = nullptr;

    void LoadResources(uint8_t group);
    // Starts decoding the pictures of the first screen, before there is a window to show them.
    static void DecodeFirstPicturesAhead();
    void SetState(uint8_t state);
    void Draw();
    void Update();
    void HandleMenu();
    void KeyDown(uint16_t key, TShiftState shift);
    // The typed character, forwarded like KeyDown (the name field takes it).
    void KeyPress(char key);
    void StartGame();
    void EndGame();
    void Shutdown();
    void LoadSettings();
    void SaveSettings();

    // The actors of the mission on the screen; none while no mission is shown.
    std::optional<int> ActorCount() const;

    // The definition of that name in MenuList ("List index out of bounds (-1)" when missing).
    const TMenuD& FindMenu(const std::string& name) const;

private:
    // Frees the old panel and takes the new one.
    void ReplacePanel(TDXTool* panel);
    void FreeOwned();
};

// The single game object; empty before the first tick and after shutdown.
extern TGAME* Game;
