// The mouse as the game reads it: position in back-surface pixels and the left button.
#pragma once
#include "platform/Types.h"

// Mapped through the window's scaling and letterboxing onto the back surface.
TPoint GetCursorPos();
// The button as the last poll took it: down when it was held then or pressed since the poll
// before, so that a press and release between two polls is still seen once.
bool IsLeftButtonDown();
// Takes the buttons' state for the coming tick; the input component calls it once a tick.
// alsoLeft: something else acts as the left button (a controller's A button in the menus).
void PollMouseButtons(bool alsoLeft = false);
// The system pointer over the window; the game draws its own.
void ShowCursor(bool show);

// For the runner and tests: the state that the window's events and a poll would otherwise set.
void SimulateMouse(TPoint position, bool leftDown);
