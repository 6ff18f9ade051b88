// The picture-button menu: a background, up to 30 captioned buttons and a caption line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/Canvas.h"
#include "platform/Types.h"
#include "widgets/MenuDef.h"

struct TGameBase;
class TDXDraw;
class TDXSound;
class TDXImageList;
class TDXWaveList;
class TMenuD;
struct TGameLists;

class TDXBut {
public:
    int32_t Left = 0; // relative to the menu's Left and Top
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::string DefIm;
    std::string MouseIm;
    std::string ClckIm;
    std::string MouseSn;     // carried, not played
    std::string ClcSn;       // carried, not played
    uint8_t ButtonState = 0; // 0 idle, 1 pointer over it, 2 pressed
    std::string Caption;
    std::string Name;
    TFont Font;
};

// Milliseconds of frame time a pressed button waits before it counts as chosen.
inline constexpr uint16_t MenuPressDelay = 300;

class TDXMenu {
public:
    TDXMenu(TGameBase* game, TDXDraw* dxDraw, TDXSound* dxSound, const TGameLists& lists);
    ~TDXMenu();
    TDXMenu(const TDXMenu&) = delete;
    TDXMenu& operator=(const TDXMenu&) = delete;

    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ButtonCount = 0; // always 0..30, whatever the definition says
    uint16_t PressTimer = 0; // 0: no press pending
    std::string MenuBackName;
    int32_t Selected = 0; // 1-based number of the button pressed last
    std::string MenuCap;
    bool Active = false;
    // The left button was down when the definition was loaded: that press belongs to the screen
    // before, so it chooses nothing here until the button has been released once.
    bool PressFromBeforeLoad = false;
    TMenuDef Definition; // the whole record last loaded, decoded
    TGameBase* Game;
    TDXDraw* DxDraw;
    TDXSound* DXSound;
    TDXImageList* Images; // CommonImages: every menu picture is looked up here
    TDXWaveList* Sounds;  // CommonWaves: kept, nothing is played
    TFont CaptionFont;
    // Buttons numbered 1..30 as the definitions number them; Buttons[0] is never used.
    std::array<TDXBut, MaxMenuButtons + 1> Buttons{};

    // Button k, 1..30 (raises "List index out of bounds (%d)" otherwise).
    TDXBut& Button(int k);
    const TDXBut& Button(int k) const;
    // Screen rectangle of button k; right and bottom exclusive.
    TRect ButtonRect(int k) const;

    void LoadDefinition(const TMenuD& menu);
    void LoadDefinition(const TMenuDef& def);
    void Draw();
    // Follows the pointer; true once, when a pressed button's delay has run out (then inactive).
    bool Update();
};
