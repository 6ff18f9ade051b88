#include "platform/Mouse.h"

#include <SDL.h>

#include "platform/PlatformState.h"

namespace {
TPoint MousePosition{};
bool MouseButtons[3] = {};
} // namespace

void PlatformState::SetMousePosition(TPoint position) {
    MousePosition = position;
}

void PlatformState::SetMouseButton(int button, bool down) {
    if (button >= 0 && button < 3) MouseButtons[button] = down;
}

bool PlatformState::MouseButton(int button) {
    return button >= 0 && button < 3 && MouseButtons[button];
}

TPoint GetCursorPos() {
    return MousePosition;
}

bool IsLeftButtonDown() {
    return MouseButtons[0];
}

void ShowCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SimulateMouse(TPoint position, bool leftDown) {
    MousePosition = position;
    MouseButtons[0] = leftDown;
}
