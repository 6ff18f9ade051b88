// The single game object: devices, lists, the menu-screen state machine and the game in progress.
#pragma once
#include <cstdint>
#include <string>

#include "app/Settings.h"
#include "platform/Keys.h"

class TF;
class TDXDraw;
class TDXSound;
class TDXInput;
class TDXImageList;
class TDXWaveList;
class TMenuList;
class TTextList;
class TMapList;
class TDXMenu;
class TDXCursor;
class TDXTool;
class TIngame;
class TMenuD;

// Handed by StartGame to the in-game object: Mode 0 single mission, 1 campaign, 2 a chosen slot.
struct TGameStart {
    uint8_t Mode = 0;
    uint8_t Slot = 0;
};

// The block of twelve list references, in this order, as the menu and the in-game object take it.
struct TGameLists {
    TDXImageList* NGImages;
    TDXImageList* CommonImages;
    TDXImageList* IGImages;
    TDXImageList* AgentFrames;
    TDXImageList* Base;
    TDXImageList* GEImages;
    TDXImageList* Faces;
    TDXWaveList* CommonWaves;
    TDXWaveList* IGSounds;
    TMenuList* MenuList;
    TTextList* CommonTexts;
    TMapList* MapList;
};

class TGAME {
public:
    explicit TGAME(TF* form);
    ~TGAME();
    TGAME(const TGAME&) = delete;
    TGAME& operator=(const TGAME&) = delete;

    TDXDraw* DxDraw;
    TDXSound* DXSound;
    TDXInput* DXInput;
    TDXImageList* NGImages;
    TDXImageList* CommonImages;
    TDXImageList* IGImages;
    TDXImageList* AgentFrames;
    TDXImageList* Base;
    TDXImageList* GEImages;
    TDXImageList* Faces;
    TDXWaveList* CommonWaves;
    TDXWaveList* IGSounds;
    TMenuList* MenuList;
    TTextList* CommonTexts;
    TMapList* MapList;
    TF* Form;
    TDXMenu* Menu = nullptr;
    TDXCursor* Cursor = nullptr;
    TDXTool* Panel = nullptr;
    uint8_t State = 0;
    TGameSettings Settings;
    TIngame* Ingame = nullptr;
    uint16_t FrameTime = 0;

    TGameLists Lists() const;
    void LoadResources(uint8_t group);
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

    // The definition of that name in MenuList ("List index out of bounds (-1)" when missing).
    const TMenuD& FindMenu(const std::string& name) const;

private:
    // Frees the old panel and takes the new one.
    void ReplacePanel(TDXTool* panel);
    void FreeOwned();
};

// The single game object; empty before the first tick and after shutdown.
extern TGAME* Game;
