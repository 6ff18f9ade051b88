// What the menus, the panels and the cursor read of the game object that owns them: its lists,
// its display and the frame time. Plain data, so that the widgets need nothing of the game; the
// game object extends it and fills it in.
#pragma once
#include <cstdint>

class TDXDraw;
class TDXImageList;
class TDXWaveList;
class TMenuList;
class TTextList;
class TMapList;

// The block of twelve list references, in this order: the game object holds it, the menu is given
// it and the in-game object copies it.
struct TGameLists {
    TDXImageList* NGImages = nullptr;
    TDXImageList* CommonImages = nullptr;
    TDXImageList* IGImages = nullptr;
    TDXImageList* AgentFrames = nullptr;
    TDXImageList* Base = nullptr;
    TDXImageList* GEImages = nullptr;
    TDXImageList* Faces = nullptr;
    TDXWaveList* CommonWaves = nullptr;
    TDXWaveList* IGSounds = nullptr;
    TMenuList* MenuList = nullptr;
    TTextList* CommonTexts = nullptr;
    TMapList* MapList = nullptr;
};

struct TGameBase : TGameLists {
    TDXDraw* DxDraw = nullptr;
    // Of the current frame, in milliseconds.
    uint16_t FrameTime = 0;
};
