#include "platform/web/BrowserLoop.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/Form.h"
#include "platform/FrameLoop.h"
#include "platform/PlatformState.h"
#include "platform/Timer.h"
#include "platform/web/Canvas.h"

namespace {

struct TBrowserLoop {
    TDXForm* Form = nullptr;
    TDXTimer* Timer = nullptr;
    FrameLoop::TClock Clock;
    uint64_t HoldUntil = 0;
    bool Ticked = false;
    // Frames in a row whose ticks put nothing on the canvas, and whether the loop runs on a
    // timer instead of the animation frames.
    int StillFrames = 0;
    bool OnTimer = false;
    // Whether the mixer had a sound playing at the end of the last frame.
    bool Sounding = false;
    std::function<void()> Ended;
};
TBrowserLoop Loop;

// Frames without a change before the loop leaves the animation frames, which make the browser
// compose the page each time, for a timer at the tick's interval.
constexpr int StillFramesBeforeTimer = 10;

uint64_t Presented() {
    const PlatformState::TMainDisplay* display = PlatformState::MainDisplay();
    return display ? display->PresentCount() : 0;
}

// A still picture needs the ticks but no animation frames; a changing one is shown with the
// browser's animation frames.
void ChooseTiming(bool presented) {
    Loop.StillFrames = presented ? 0 : std::min(Loop.StillFrames + 1, StillFramesBeforeTimer);
    const bool onTimer = Loop.StillFrames >= StillFramesBeforeTimer;
    if (onTimer == Loop.OnTimer) return;
    Loop.OnTimer = onTimer;
    if (onTimer)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT,
                                        static_cast<int>(Loop.Timer->Interval));
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

// The page runs the browser's audio only while the mixer has a sound to play: the game is silent
// most of the time, and a running audio context keeps the browser's audio threads busy mixing
// silence. A sound started while it is stopped waits for it, as it waited before the first click.
void NoteSounding() {
    const bool sounding = Mix_Playing(-1) > 0;
    if (sounding == Loop.Sounding) return;
    Loop.Sounding = sounding;
    EM_ASM(
        {
            if (Module.onSounding) Module.onSounding(!!$0);
        },
        sounding);
}

bool Holding() {
    return SDL_GetTicks64() < Loop.HoldUntil;
}

// One animation frame: the events since the last one and every tick due by now.
void Frame() {
    if (Holding()) return;
    TDXForm& form = *Loop.Form;
    const uint64_t presented = Presented();
    FrameLoop::DispatchPending(form);
    while (!form.Closed() && !Holding() &&
           FrameLoop::RunDueTick(Loop.Clock, form, *Loop.Timer) == 0) {
        if (!Loop.Ticked) {
            // The first tick draws the first picture: the page measures its start-up by it.
            Loop.Ticked = true;
            EM_ASM({
                Module.firstFrameAt = performance.now();
                if (Module.onFirstFrame) Module.onFirstFrame();
            });
        }
        FrameLoop::DispatchPending(form);
    }
    // The browser shows the canvas once a frame: the last tick's picture is all it shows.
    BrowserCanvas::Flush();
    NoteSounding();
    ChooseTiming(Presented() != presented);
    if (!form.Closed() || Holding()) return;
    // The closing banner has had its time: the page offers a new game instead of a dead canvas.
    // The loop is gone, so the page's visibility has nothing left to stop or resume.
    emscripten_cancel_main_loop();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    if (const std::function<void()> ended = std::exchange(Loop.Ended, nullptr)) ended();
    EM_ASM({
        if (Module.onGameEnded) Module.onGameEnded();
    });
}

// A hidden page gets no frames: the loop stops, no key stays held, and once shown again the game
// goes on where it was instead of catching up the time it was away.
EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) {
        emscripten_pause_main_loop();
        PlatformState::ReleaseAllInput();
    } else {
        Loop.Clock = {};
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

} // namespace

void Application::Run(TDXForm& form, TDXTimer& timer) {
    Loop.Form = &form;
    Loop.Timer = &timer;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    // Driven by the animation frames; main does not return, so the form lives on.
    emscripten_set_main_loop(Frame, 0, 1);
}

void BrowserLoop::Hold(unsigned milliseconds) {
    Loop.HoldUntil = std::max(Loop.HoldUntil, SDL_GetTicks64() + milliseconds);
}

void BrowserLoop::WhenEnded(std::function<void()> then) {
    Loop.Ended = std::move(then);
}
