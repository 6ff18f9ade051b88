// The game's look where code draws captions, banners and marks itself (menus carry their own).
#pragma once
#include "platform/Types.h"

// The face of titles and banners.
inline constexpr const char* TitleFace = "StarTrekGen HV BT";
inline constexpr TColor Yellow = RGB(255, 255, 0);
inline constexpr TColor Red = RGB(255, 0, 0);
