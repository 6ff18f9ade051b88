#include "platform/Application.h"

#include <SDL.h>
#ifdef __linux__
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <exception>
#include <string>

#include "platform/ErrorReport.h"
#include "platform/FontFiles.h"
#include "platform/Form.h"
#include "platform/FrameLoop.h"
#include "platform/GraphicsProbe.h"
#include "platform/Input.h"
#include "platform/KeyMap.h"
#include "platform/PlatformState.h"
#include "platform/Timer.h"
#include "platform/WindowEvents.h"
#include "platform/core/CodePage.h"
#include "platform/core/Locations.h"
#include "platform/web/BrowserLoop.h"
#include "platform/web/BrowserPage.h"

namespace {

// Mappings of more pads, beside SDL's own, in the settings folder.
constexpr const char* ControllerMappingsFile = "gamecontrollerdb.txt";

bool SleepEnabled = true;
bool ControllersStarted = false;

TShiftState ShiftOf(Uint16 mod) {
    TShiftState shift = 0;
    if (mod & KMOD_SHIFT) shift |= ssShift;
    if (mod & KMOD_ALT) shift |= ssAlt;
    if (mod & KMOD_CTRL) shift |= ssCtrl;
    return shift;
}

// An error in one event or tick is shown and the loop goes on.
template <typename F> bool Guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportError(e);
    }
    return false;
}

// A window position in back-surface pixels, through the main display's scale and borders.
TPoint WindowToSurface(TPoint window) {
    const PlatformState::TMainDisplay* display = PlatformState::MainDisplay();
    return display ? display->WindowToSurface(window) : window;
}

// The window needs its picture again (exposed, focus or screen changed): presented at once.
void RepaintWindow() {
    if (PlatformState::TMainDisplay* display = PlatformState::MainDisplay()) display->Repaint();
}

void Dispatch(TDXForm& form, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        form.Close();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            form.Close();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PlatformState::ReleaseAllInput();
            RepaintWindow();
            form.FormFocusChanged(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            RepaintWindow();
            form.FormFocusChanged(true);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            RepaintWindow();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint16_t key = VirtualKeyOf(e.key.keysym.sym, e.key.keysym.scancode);
        if (key == 0) break;
        SetKeyHeld(key, e.type == SDL_KEYDOWN);
        if (e.type == SDL_KEYDOWN)
            Guarded([&] { form.FormKeyDown(key, ShiftOf(e.key.keysym.mod)); });
        break;
    }
    case SDL_TEXTINPUT: {
        // Characters the edition's code page cannot hold are dropped; the rest arrive one by one.
        std::string_view utf8(e.text.text);
        size_t pos = 0;
        while (pos < utf8.size()) {
            size_t len = 1;
            const auto lead = static_cast<uint8_t>(utf8[pos]);
            if (lead >= 0xF0)
                len = 4;
            else if (lead >= 0xE0)
                len = 3;
            else if (lead >= 0xC0)
                len = 2;
            std::string one;
            if (TextCodePage().FromUtf8(utf8.substr(pos, len), one) && one.size() == 1 &&
                static_cast<uint8_t>(one[0]) >= 0x20)
                Guarded([&] { form.FormKeyPress(one[0]); });
            pos += len;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        PlatformState::SetMousePosition(WindowToSurface({e.motion.x, e.motion.y}));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        PlatformState::SetMousePosition(WindowToSurface({e.button.x, e.button.y}));
        const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                           : e.button.button == SDL_BUTTON_RIGHT  ? 1
                           : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                  : -1;
        PlatformState::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A)
            PlatformState::SetPadA(e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        // A pad that SDL maps says so by its controller events; a plain joystick's first button.
        if (e.jbutton.button == 0 && !SDL_GameControllerFromInstanceID(e.jbutton.which))
            PlatformState::SetPadA(e.type == SDL_JOYBUTTONDOWN);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        PlatformState::RescanInputDevices();
        break;
    default:
        break;
    }
}

#ifdef __linux__
// The process that forks, as its child sees it: a parent gone before the child could ask to
// follow it is noticed by its new parent id.
pid_t ForkingProcess = 0;

// Every child the game starts (the message box, which SDL shows from a child process, and the
// graphics probe) ends with the game, also when a signal ends the game while the child is up.
void TieChildrenToTheGame() {
    static bool tied = false;
    if (tied) return;
    tied = true;
    pthread_atfork([] { ForkingProcess = getpid(); }, nullptr,
                   [] {
                       prctl(PR_SET_PDEATHSIG, SIGKILL);
                       if (getppid() != ForkingProcess) _exit(1);
                   });
}
#endif

// Started once the first picture is in the window, which does not need them: SDL reads its
// database of pads as they start. The pads present then arrive as hot-plug events.
void StartControllers() {
    // Controllers are optional: a machine without joystick support still plays by keyboard.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0)
        AddControllerMappings(Locations::SettingsFolder() + ControllerMappingsFile);
}

bool FirstPictureShown() {
    const PlatformState::TMainDisplay* display = PlatformState::MainDisplay();
    return display && display->PresentCount() > 0;
}

} // namespace

bool Application::Initialize(bool headless, const char* appName) {
    PlatformState::SetHeadless(headless);
#ifdef __EMSCRIPTEN__
    BrowserPage::Connect();
#endif
    // Without SDL's handlers SIGINT and SIGTERM end the program where it is, also inside a
    // message box or a banner's wait, which no event loop would notice.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
        return true;
    }
    if (appName) {
        // The window class the desktop entry names, and the name sound servers show.
        SDL_SetHint(SDL_HINT_APP_NAME, appName);
        setenv("SDL_VIDEO_X11_WMCLASS", appName, 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", appName, 0);
    }
    // The drivers that draw nowhere are taken only when asked for: without a display the
    // program says so instead of running unseen.
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        std::string visible;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string driver = SDL_GetVideoDriver(i);
            if (PlatformState::DrawsNowhere(driver)) continue;
            visible += (visible.empty() ? "" : ",") + driver;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, visible.c_str());
    }
#ifdef __linux__
    TieChildrenToTheGame();
#endif
    // Asked before video starts here, as the child opens a display connection of its own.
    GraphicsProbe::Start();
    // Read while SDL starts its video, which takes longer; the window's first fonts need it.
    FontFiles::Prepare();
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        // SDL's own words for a missing display name none of what the user can set.
        const auto unset = [](const char* name) {
            const char* value = SDL_getenv(name);
            return !value || !*value;
        };
        const bool noDisplay = unset("DISPLAY") && unset("WAYLAND_DISPLAY");
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "cannot open a window: %s",
                     noDisplay ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : SDL_GetError());
        return false;
    }
    // Where the window system takes a window's own pixels (X), they are written straight to the
    // display, not through a GL texture that a machine without a graphics card would emulate at
    // great cost. A Wayland window has pixels only through such a texture: there SDL chooses.
    if (PlatformState::WindowsHavePixelsOfTheirOwn(SDL_GetCurrentVideoDriver()))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Controllers are read once a tick (RunDueTick): read by SDL itself, they would end the
    // wait for the next tick every few milliseconds.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    SDL_StartTextInput();
    return true;
}

void Application::Finalize() {
    GraphicsProbe::Stop();
    PlatformState::CloseInputDevices();
    SDL_Quit();
}

bool Application::Headless() {
    return PlatformState::Headless();
}

std::string Application::MessagePrefix() {
    const char* name = SDL_GetHint(SDL_HINT_APP_NAME);
    return name ? std::string(name) + ": " : std::string();
}

void FrameLoop::DispatchPending(TDXForm& form) {
    SDL_Event e;
    while (!form.Closed() && SDL_PollEvent(&e))
        Dispatch(form, e);
}

int FrameLoop::RunDueTick(TClock& clock, TDXForm& form, TDXTimer& timer) {
    const uint64_t interval = timer.Interval > 0 ? timer.Interval : 1;
    const uint64_t now = SDL_GetTicks64();
    const bool ticking =
        timer.Enabled && (!timer.ActiveOnly || !clock.FirstTickRun || form.Focused());
    if (ticking && !clock.WasTicking) clock.NextTick = now;
    clock.WasTicking = ticking;
    if (!ticking) return timer.Enabled ? UntilEvent : IdleWaitMs;
    if (now < clock.NextTick) return static_cast<int>(clock.NextTick - now);
    const uint64_t behind = now - clock.NextTick;
    const int lagCount = static_cast<int>(behind / interval);
    // Far behind (a long load, a message box): start afresh instead of catching up.
    clock.NextTick = behind > 5 * interval ? now + interval : clock.NextTick + interval;
    // Open controllers are read every tick. Without one, SDL's search for a newly attached one
    // (a read of each device-event socket) runs ten times a second instead of a hundred.
    if (PlatformState::InputDevicesOpen() || ++clock.TicksSinceDeviceSearch >= DeviceSearchTicks) {
        clock.TicksSinceDeviceSearch = 0;
        SDL_JoystickUpdate();
    }
    clock.FirstTickRun = true;
    timer.Tick(now);
    if (timer.OnTimer && Guarded([&] { timer.OnTimer(lagCount); })) NoteErrorFreeTick();
    if (!ControllersStarted && !PlatformState::Headless() && FirstPictureShown()) {
        ControllersStarted = true;
        StartControllers();
    }
    return 0;
}

int FrameLoop::UntilNextTick(const TClock& clock) {
    const uint64_t now = SDL_GetTicks64();
    return now < clock.NextTick ? static_cast<int>(clock.NextTick - now) : 0;
}

#ifndef __EMSCRIPTEN__
void Application::Run(TDXForm& form, TDXTimer& timer) {
    FrameLoop::TClock clock;
    SDL_Event e;
    while (!form.Closed()) {
        // The window system is read once a tick, just before it: the game reads its input only in
        // its ticks. SDL's wait for events reads the window system three times before it sleeps
        // and again when it wakes, so between ticks the loop sleeps instead.
        if (WindowEvents::Pending()) FrameLoop::DispatchPending(form);
        if (form.Closed()) break;
        int wait = FrameLoop::RunDueTick(clock, form, timer);
        if (form.Closed()) break;
        if (wait == 0) wait = FrameLoop::UntilNextTick(clock);
        if (wait == 0) continue;
        if (clock.WasTicking) {
            WindowEvents::Sleep(wait);
            continue;
        }
        // Without ticks (unfocused) the loop waits for an event, so that it answers one at once.
        if (SDL_WaitEventTimeout(&e, wait)) Dispatch(form, e);
    }
}
#endif

std::string Application::ExeDir() {
    return Locations::ProgramFolder();
}

void Sleep(unsigned milliseconds) {
    if (!SleepEnabled) return;
#ifdef __EMSCRIPTEN__
    BrowserLoop::Hold(milliseconds);
#else
    SDL_Delay(milliseconds);
#endif
}

void SetSleepEnabled(bool enabled) {
    SleepEnabled = enabled;
}
