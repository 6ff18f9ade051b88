// The steps of the message loop, shared by the desktop's waiting loop and the browser's frame
// callback (the browser must get control back between frames, so it cannot wait in a loop).
#pragma once
#include <cstdint>

class TDXForm;
class TDXTimer;

namespace FrameLoop {

// The longest wait between two looks at the timer while it does not tick; none while it waits
// for the window's focus, which comes as an event.
inline constexpr int IdleWaitMs = 1000;
inline constexpr int UntilEvent = -1;
// Without an open controller, ticks between two searches for one newly attached.
inline constexpr int DeviceSearchTicks = 10;

struct TClock {
    uint64_t NextTick = 0;
    bool WasTicking = false;
    // The first tick, which draws the first picture, runs without focus: a Wayland compositor
    // maps a window, and so focuses it, only once it has a picture.
    bool FirstTickRun = false;
    int TicksSinceDeviceSearch = 0;
};

// Hands every queued event to the form; stops once the form is closed.
void DispatchPending(TDXForm& form);
// Runs the timer's tick when one is due and returns 0; else the milliseconds until the next is
// due, or while the timer does not tick IdleWaitMs, or UntilEvent while it waits for the focus.
int RunDueTick(TClock& clock, TDXForm& form, TDXTimer& timer);
// The milliseconds until the next tick is due after one has run; 0 when it is due now.
int UntilNextTick(const TClock& clock);

} // namespace FrameLoop
