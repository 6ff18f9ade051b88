#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <utility>

#include "platform/Display.h"
#include "platform/Input.h"

namespace {

enum class TShown { Unknown, Menus, Mission };
TShown Shown = TShown::Unknown;
BrowserPage::TAnswers Answers;

// The page hears only the changes.
void NoteMission(bool inMission) {
    const TShown now = inMission ? TShown::Mission : TShown::Menus;
    if (now == Shown) return;
    Shown = now;
    EM_ASM(
        {
            if (Module.onMission) Module.onMission(!!$0);
        },
        inMission);
}

void ToggleFullScreen() {
    EM_ASM({
        if (Module.toggleFullScreen) Module.toggleFullScreen();
    });
}

} // namespace

void BrowserPage::Connect() {
    SetMissionHook(NoteMission);
    SetFullScreenHook(ToggleFullScreen);
}

void BrowserPage::Answer(TAnswers answers) {
    Answers = std::move(answers);
    EM_ASM(
        {
            if (Module.onAnswers) Module.onAnswers(!!$0, !!$1);
        },
        static_cast<bool>(Answers.Recording), static_cast<bool>(Answers.ReplayedTicks));
}

void BrowserPage::NotStarted(int exitCode) {
    EM_ASM(
        {
            if (Module.onNotStarted) Module.onNotStarted($0);
        },
        exitCode);
}

// The touch pad's held directions and fire button, as the page sees the fingers on it.
extern "C" EMSCRIPTEN_KEEPALIVE void TouchPadHold(int up, int down, int left, int right, int fire) {
    SimulateControllerState(isUp, up != 0);
    SimulateControllerState(isDown, down != 0);
    SimulateControllerState(isLeft, left != 0);
    SimulateControllerState(isRight, right != 0);
    SimulateControllerState(isButton1, fire != 0);
}

// The page's "recording" control: the file's bytes go to Module.onRecording.
extern "C" EMSCRIPTEN_KEEPALIVE void PageSaveRecording() {
    if (!Answers.Recording) return;
    const std::vector<uint8_t> bytes = Answers.Recording();
    EM_ASM(
        {
            if (Module.onRecording) Module.onRecording(HEAPU8.slice($0, $0 + $1));
        },
        bytes.data(), bytes.size());
}

// Called by the page once the game's code trapped; the file goes to Module.onCrashRecording.
extern "C" EMSCRIPTEN_KEEPALIVE void PageTrapped(int signal) {
    const std::string path = Answers.CrashRecording ? Answers.CrashRecording(signal) : "";
    EM_ASM(
        {
            if (Module.onCrashRecording) Module.onCrashRecording(UTF8ToString($0));
        },
        path.c_str());
}

// The replay's progress, to Module.onReplayProgress.
extern "C" EMSCRIPTEN_KEEPALIVE void PageReplayProgress() {
    if (!Answers.ReplayedTicks) return;
    EM_ASM(
        {
            if (Module.onReplayProgress) Module.onReplayProgress($0, $1);
        },
        static_cast<double>(Answers.ReplayedTicks()), static_cast<double>(Answers.RecordedTicks));
}
