// The panel base: a rectangle on the back surface and the game it draws for.
#pragma once
#include <cstdint>

#include "widgets/Layout.h"

struct TGameBase;

class TDXTool {
public:
    TDXTool(TGameBase* game, TPanelBox box);
    // Virtual so that a panel is freed as its kind and its kind can be asked by dynamic_cast.
    virtual ~TDXTool();
    TDXTool(const TDXTool&) = delete;
    TDXTool& operator=(const TDXTool&) = delete;

    TGameBase* Game;
    int32_t Left;
    int32_t Top;
    int32_t Width;
    int32_t Height;
};
