// The mouse pointer picture drawn at the end of a frame: static, or a strip of square frames.
#pragma once
#include <cstdint>

#include "platform/DIB.h"

struct TGameBase;
class TPictureItem;

// Milliseconds a cursor frame stays before the strip advances.
inline constexpr uint32_t CursorFramePeriod = 200;

class TDXCursor {
public:
    // Takes "curdef" of CommonImages ("Image '%s' not found" if missing).
    explicit TDXCursor(TGameBase* game);
    ~TDXCursor();
    TDXCursor(const TDXCursor&) = delete;
    TDXCursor& operator=(const TDXCursor&) = delete;

    uint32_t Elapsed = 0;
    uint16_t Frame = 0;      // counted from 1
    uint16_t FrameCount = 0; // 0 for a static picture
    bool Animated = false;
    TDIB Picture;
    TDIB FramePicture;
    TGameBase* Game;

    void SetPicture(const TPictureItem& item);
    void Draw();
};
