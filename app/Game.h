// The single game object: devices, lists, the menu-screen state machine and the game in progress.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "platform/Keys.h"
#include "platform/Types.h"
#include "widgets/GameBase.h"
#include "widgets/MenuDef.h"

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

// What a still main menu shows that may change from one tick to the next on the same screen:
// equal in two ticks, the second draws exactly what the first drew.
struct TStillLook {
    TPoint Pointer;
    std::array<uint8_t, MaxMenuButtons + 1> ButtonStates{};
    bool ShowFrameRate = false;
    // The frame-rate overlay's figure, filled by the form.
    uint32_t FrameRate = 0;
    friend bool operator==(const TStillLook&, const TStillLook&) = default;
};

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
    // Nothing where the picture may change without the look changing: any screen but the main
    // menu, a press being taken, an animated pointer (its frames advance as it is drawn).
    std::optional<TStillLook> StillLook() const;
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
