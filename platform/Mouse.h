// The mouse as the game reads it: position in back-surface pixels and the left button.
#pragma once
#include "platform/Types.h"

// Mapped through the window's scaling and letterboxing onto the back surface.
TPoint GetCursorPos();
bool IsLeftButtonDown();
// The system pointer over the window; the game draws its own.
void ShowCursor(bool show);

// For the runner and tests: the state that the window's events would otherwise set.
void SimulateMouse(TPoint position, bool leftDown);
