#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include "platform/Input.h"

namespace {

enum class TShown { Unknown, Menus, Mission };
TShown Shown = TShown::Unknown;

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

} // namespace

void BrowserPage::Connect() {
    SetMissionHook(NoteMission);
}

// The touch pad's held directions and fire button, as the page sees the fingers on it.
extern "C" EMSCRIPTEN_KEEPALIVE void TouchPadHold(int up, int down, int left, int right, int fire) {
    SimulateControllerState(isUp, up != 0);
    SimulateControllerState(isDown, down != 0);
    SimulateControllerState(isLeft, left != 0);
    SimulateControllerState(isRight, right != 0);
    SimulateControllerState(isButton1, fire != 0);
}
