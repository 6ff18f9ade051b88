/*
 * Holds the program-wide headless flag, main window and display as plain values that setters
 * replace and getters return.
 */
#include "platform/PlatformState.h"

namespace {
// Headless until SetHeadless(false) is called.
bool IsHeadless = true;
void* MainWindowHandle = nullptr;
// Not owned: nothing here deletes it.
PlatformState::TMainDisplay* MainDisplayOfWindow = nullptr;
} // namespace

void PlatformState::SetHeadless(bool headless) {
    IsHeadless = headless;
}

bool PlatformState::Headless() {
    return IsHeadless;
}

void PlatformState::SetMainDisplay(TMainDisplay* display) {
    MainDisplayOfWindow = display;
}

PlatformState::TMainDisplay* PlatformState::MainDisplay() {
    return MainDisplayOfWindow;
}

void PlatformState::SetMainWindow(void* window) {
    MainWindowHandle = window;
}

void* PlatformState::MainWindow() {
    return MainWindowHandle;
}
