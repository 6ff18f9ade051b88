#include "platform/WindowEvents.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include "platform/PlatformState.h"

namespace {

// Ticks after which the window system is read even when it sent nothing: SDL also does timed
// work when it reads (input methods answering on their own connection, the screen saver kept
// off).
constexpr int TicksBetweenReads = 10;

struct TConnection {
    bool Looked = false;
    Display* X = nullptr;
    int Descriptor = -1;
    // The connection had something to read while the loop slept.
    bool Readable = true;
    int TicksSinceRead = 0;
};
TConnection Connection;

// The X connection of the main window, found once the window is there.
void LookForConnection() {
    if (Connection.Looked) return;
    auto* window = static_cast<SDL_Window*>(PlatformState::MainWindow());
    if (!window) return;
    Connection.Looked = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Connection.X = info.info.x11.display;
    Connection.Descriptor = ConnectionNumber(Connection.X);
}

} // namespace

bool WindowEvents::Pending() {
    LookForConnection();
    if (!Connection.X) return true;
    // What Xlib has already read (while waiting for the reply to a present) is not on the
    // descriptor any more; what other threads sent is in SDL's own queue.
    const bool pending = Connection.Readable || XEventsQueued(Connection.X, QueuedAlready) > 0 ||
                         SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
                         ++Connection.TicksSinceRead >= TicksBetweenReads;
    if (pending) {
        Connection.Readable = false;
        Connection.TicksSinceRead = 0;
    }
    return pending;
}

void WindowEvents::Sleep(int milliseconds) {
    if (!Connection.X || Connection.Readable) {
        SDL_Delay(static_cast<Uint32>(milliseconds));
        return;
    }
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(milliseconds);
    pollfd connection{Connection.Descriptor, POLLIN, 0};
    if (poll(&connection, 1, milliseconds) <= 0) return;
    // The game reads its input in its ticks: the rest of the time is slept.
    Connection.Readable = true;
    const Uint64 now = SDL_GetTicks64();
    if (now < until) SDL_Delay(static_cast<Uint32>(until - now));
}
