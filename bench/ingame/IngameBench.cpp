// Frame cost of the base screens: the screen's drawing and its per-frame logic, with the built
// data, headless. Run from the folder that holds data/.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>

#include "app/Game.h"
#include "app/Main.h"
#include "ingame/IngameC.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/Mouse.h"
#include "widgets/DXMenu.h"

namespace {

// One form and game for the whole run; each benchmark enters its screen afresh.
TF* SharedForm() {
    static TF* form = [] {
        Application::Initialize(true);
        SetSleepEnabled(false);
        auto* f = new TF();
        f->DXTimer.FixFrameRate(100);
        f->DXTimerTimer(0);
        if (Game == nullptr) return f;
        Game->SetState(2);
        Game->StartGame();
        return f;
    }();
    return form;
}

void BM_Screen(benchmark::State& state) {
    SharedForm();
    if (Game == nullptr || Game->Ingame == nullptr) {
        state.SkipWithError("no game: is data/ beside the working folder?");
        return;
    }
    TIngame* in = Game->Ingame;
    const int screen = static_cast<int>(state.range(0));
    try {
        in->SetScreen(ScreenMain);
        if (screen != ScreenMain) in->SetScreen(static_cast<uint8_t>(screen));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The busiest look: something selected, the pointer over it.
    if (screen == ScreenEquipment) in->SelectedItem = 15;
    if (screen == ScreenResearch) in->ResearchSelected = true;
    const TRect r = Game->Menu->ButtonRect(screen == ScreenEquipment ? 15 : 2);
    SimulateMouse(TPoint{r.Left + 2, r.Top + 2}, false);
    try {
        for (auto _ : state) {
            in->Draw();
            in->Update();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    in->SelectedItem = 0;
    in->ResearchSelected = false;
    if (!TakeReportedErrors().empty()) state.SkipWithError("errors reported");
}

BENCHMARK(BM_Screen)
    ->Arg(ScreenMain)
    ->Arg(ScreenEquipment)
    ->Arg(ScreenResearch)
    ->Arg(ScreenOptions)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
