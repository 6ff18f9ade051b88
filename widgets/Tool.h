// The panel base: a rectangle on the back surface and the game it draws for.
#pragma once
#include <cstdint>

#include "platform/Types.h"

class TGAME;

class TDXTool {
public:
    // bounds is read as left, top, width, height: Right carries the width, Bottom the height.
    TDXTool(TGAME* game, TRect bounds);
    // Virtual so that a panel is freed as its kind and its kind can be asked by dynamic_cast.
    virtual ~TDXTool();
    TDXTool(const TDXTool&) = delete;
    TDXTool& operator=(const TDXTool&) = delete;

    TGAME* Game;
    int32_t Left;
    int32_t Top;
    int32_t Width;
    int32_t Height;
};
