// State that the message loop feeds and the input, mouse and error parts read. Internal to
// platform/; no SDL types, so that it stays a plain header. The program-wide state (headless
// mode, the main window and its display) lives in PlatformState.cpp; the
// mouse's and the input devices' own state in Mouse.cpp and Input.cpp.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/Types.h"

namespace PlatformState {
// What the message loop and the page's loop ask of the display that shows the main window. The
// display sets itself here, so that this state needs nothing of the display's.
class TMainDisplay {
public:
    // The back-surface pixel under a window pixel, through the display's scale and borders.
    virtual TPoint WindowToSurface(TPoint window) const = 0;
    // Presents the whole picture again.
    virtual void Repaint() = 0;
    virtual uint64_t PresentCount() const = 0;

protected:
    ~TMainDisplay() = default;
};

// Started for tests and tools: no window, no audio, errors collected.
void SetHeadless(bool headless);
bool Headless();
// The display of the main window, which window events and mouse positions refer to.
void SetMainDisplay(TMainDisplay* display);
TMainDisplay* MainDisplay();
// SDL's video drivers whose windows are pixels in memory, shown on no display.
inline bool DrawsNowhere(std::string_view videoDriver) {
    return videoDriver == "offscreen" || videoDriver == "dummy";
}
// SDL's video drivers whose windows take pixels written into them without GL (Wayland's, for
// one, show a window only through a GL texture).
inline bool WindowsHavePixelsOfTheirOwn(std::string_view videoDriver) {
    return videoDriver == "x11" || DrawsNowhere(videoDriver);
}
// Back-surface pixels; button 0 left, 1 right, 2 middle.
void SetMousePosition(TPoint position);
void SetMouseButton(int button, bool down);
void ReleaseMouseButtons();
// As the last poll took it.
bool MouseButton(int button);
// A controller's A button went down or up.
void SetPadA(bool down);
// Focus lost: no key or button stays held.
void ReleaseAllInput();
// Opens every controller and joystick present, after a hot-plug.
void RescanInputDevices();
// A controller or joystick is open (the browser's touch pad counts).
bool InputDevicesOpen();
void CloseInputDevices();
// The window of the main form, for message boxes; nothing when headless.
void SetMainWindow(void* window);
void* MainWindow();
} // namespace PlatformState
