// Program start and the message loop: window events, key routing and the frame timer.
#pragma once
#include <string>

class TDXForm;
class TDXTimer;

namespace Application {
// Starts SDL; headless (no window, no audio, errors collected) for tests and tools. With a
// window: false, and the reason on standard error, when no display can show one. APPNAME
// names the window's class.
bool Initialize(bool headless, const char* appName = nullptr);
void Finalize();
bool Headless();
// "APPNAME: " before a message on standard error, as Initialize was given it; "" without one.
std::string MessagePrefix();
// Runs until the form is closed: events to the form, timer ticks at its interval while the
// window has the focus; waits without burning CPU.
void Run(TDXForm& form, TDXTimer& timer);
// Folder of the executable, with a trailing '/'.
std::string ExeDir();
} // namespace Application

// Blocks the thread, as the banners' waits do. The runner makes it return at once.
void Sleep(unsigned milliseconds);
void SetSleepEnabled(bool enabled);
