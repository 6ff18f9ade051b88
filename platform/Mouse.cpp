#include "platform/Mouse.h"

#include <SDL.h>

#include "platform/PlatformState.h"

namespace {
constexpr int ButtonCount = 3;
TPoint MousePosition{};
// What the window's events say right now.
bool HeldButtons[ButtonCount] = {};
// A press came since the last poll: a press and release within one tick still counts.
bool PressedSincePoll[ButtonCount] = {};
// What the game reads until the next poll.
bool PolledButtons[ButtonCount] = {};

bool ValidButton(int button) {
    return button >= 0 && button < ButtonCount;
}
} // namespace

void PlatformState::SetMousePosition(TPoint position) {
    MousePosition = position;
}

void PlatformState::SetMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    HeldButtons[button] = down;
    if (down) PressedSincePoll[button] = true;
}

void PlatformState::ReleaseMouseButtons() {
    for (int button = 0; button < ButtonCount; ++button)
        HeldButtons[button] = PressedSincePoll[button] = PolledButtons[button] = false;
}

bool PlatformState::MouseButton(int button) {
    return ValidButton(button) && PolledButtons[button];
}

void PollMouseButtons(bool alsoLeft) {
    for (int button = 0; button < ButtonCount; ++button) {
        PolledButtons[button] = HeldButtons[button] || PressedSincePoll[button];
        PressedSincePoll[button] = false;
    }
    PolledButtons[0] = PolledButtons[0] || alsoLeft;
}

TPoint GetCursorPos() {
    return MousePosition;
}

bool IsLeftButtonDown() {
    return PolledButtons[0];
}

void ShowCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SimulateMouse(TPoint position, bool leftDown) {
    MousePosition = position;
    HeldButtons[0] = PolledButtons[0] = leftDown;
    PressedSincePoll[0] = false;
}
