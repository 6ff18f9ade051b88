/*
 * Keeps the process-wide display state in plain variables, with setters and getters that neither
 * check nor own what they are given. Window positions and repaint requests go on to the registered
 * display; with none registered, positions come back unchanged and repaints do nothing.
 */
#include "platform/PlatformState.h"

#include "platform/Display.h"

namespace {
// True from the start, so whatever runs before SetHeadless sees headless mode.
bool IsHeadless = true;
void* MainWindowHandle = nullptr;
TDXDraw* MainDisplayOfWindow = nullptr;
int RequestedDisplayScale = 1;
} // namespace

void PlatformState::SetHeadless(bool headless) {
    IsHeadless = headless;
}

bool PlatformState::Headless() {
    return IsHeadless;
}

void PlatformState::SetMainDisplay(TDXDraw* display) {
    MainDisplayOfWindow = display;
}

TDXDraw* PlatformState::MainDisplay() {
    return MainDisplayOfWindow;
}

void PlatformState::SetRequestedScale(int scale) {
    RequestedDisplayScale = scale;
}

int PlatformState::RequestedScale() {
    return RequestedDisplayScale;
}

void PlatformState::SetMainWindow(void* window) {
    MainWindowHandle = window;
}

void* PlatformState::MainWindow() {
    return MainWindowHandle;
}

TPoint PlatformState::WindowToSurface(TPoint window) {
    return MainDisplayOfWindow ? MainDisplayOfWindow->WindowToSurface(window) : window;
}

void PlatformState::RepaintWindow() {
    if (MainDisplayOfWindow) MainDisplayOfWindow->Repaint();
}
