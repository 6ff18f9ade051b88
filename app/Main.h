// The main window: its components, the frame step, the key step, program end.
#pragma once
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "app/Game.h"
#include "data/MapList.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "platform/Display.h"
#include "platform/Form.h"
#include "platform/Input.h"
#include "platform/Picture.h"
#include "platform/Sound.h"
#include "platform/Timer.h"

class TF;

// Sees the form's ticks and the player's keys: a recording keeps what the ticks read, a replay
// sets it and keeps the player's keys from the game.
class TFormTap {
public:
    // Before a tick; false: no tick is run (a replay that has played all its ticks).
    virtual bool TickStarting(TF& form) = 0;
    virtual void TickEnded(TF& form) = 0;
    // The player's key or character; false keeps it from the game.
    virtual bool PlayerKeyDown(TF& form, uint16_t key, TShiftState shift) = 0;
    virtual bool PlayerKeyPress(char key) = 0;
    virtual void FocusChanged(bool focused) = 0;
    // The game begins to close: its picture is still on the screen.
    virtual void GameClosing(TF& form) = 0;

protected:
    ~TFormTap() = default;
};

class TF : public TDXForm {
public:
    // The window at the scale asked (see TDXForm); headless, scale does nothing.
    explicit TF(int scale = 1);
    ~TF() override;

    // Components, created and owned by the form; the game reaches them by the same names.
    TDXDraw DxDraw;
    TDXSound DXSound;
    TDXTimer DXTimer;
    TDXInput DXInput;
    TDXImageList NGImages;
    TDXImageList CommonImages;
    TDXImageList IGImages;
    TDXImageList AgentFrames;
    TDXImageList Base;
    TDXImageList GEImages;
    TDXImageList Faces;
    TDXWaveList CommonWaves{&DXSound};
    TDXWaveList IGSounds{&DXSound};
    TMenuList MenuList;
    TTextList CommonTexts;
    TMapList MapList;

    // The game object has not been created yet.
    bool FirstTick = true;
    // The program's exit status: non-zero once the game object could not be created.
    int ExitCode = 0;

    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(uint16_t& key, TShiftState shift) override;
    void FormKeyPress(char key) override;
    void FormFocusChanged(bool focused) override;
    // What a key and a character do in the game, whoever gave them.
    void HandleKeyDown(uint16_t key, TShiftState shift);
    void HandleKeyPress(char key);
    void DXTimerTimer(int lagCount);
    // Ends the game (closing banner) and closes the window.
    void Quit();
    // Window and full screen alternate; the game and its state are untouched.
    void ToggleFullScreen();
    // The last tick raised an error (it was reported).
    bool TickFailed() const { return FTickError != nullptr; }
    // A recording or a replay; none by default.
    TFormTap* Tap = nullptr;

private:
    void FrameStep();
    // The error that ended the last tick, for the message loop.
    std::exception_ptr FTickError;
    // The overlay line made every frame, keeping its room.
    std::string FOverlayLine;
    // Sound is still to be turned on: after the first tick.
    bool FSoundPending = true;
    // The look of the last tick's screen, where it had one (TGAME::StillLook).
    std::optional<TStillLook> FLastLook;
    void DrawOverlays();
};
