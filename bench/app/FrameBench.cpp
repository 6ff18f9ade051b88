// Frame cost of the main-menu screens: the game's Draw and Update and the overlays, presenting
// nothing (the headless display has no window). Uses the built data folder of the working folder
// when there is one, the small test data otherwise.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/Game.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/Mouse.h"
#include "tests/support/FixtureData.h"
#include "tests/support/ScratchDir.h"
#include "widgets/DXMenu.h"

namespace fs = std::filesystem;

namespace {

// The menu screens need only the common and menu-screen files.
bool HaveMenuData() {
    for (const char* file : {"com.dgr", "ng.dgr", "com.dsn", "menudef.dmn", "com.dtx"})
        if (!fs::exists(std::string("data/") + file)) return false;
    return true;
}

struct TSession {
    TSession() {
        EnsureHeadless();
        if (!HaveMenuData()) {
            Folder.emplace("game-bench");
            WriteFixtureData(Folder->Name());
            InFolder.emplace(Folder->Path);
        }
        Form = std::make_unique<TF>();
        Form->DXTimer.FixFrameRate(100);
        Form->FormShow();
        Form->DXTimerTimer(0);
    }
    ~TSession() { Form.reset(); }
    std::optional<TScratchDir> Folder;
    std::optional<TWorkingFolder> InFolder;
    std::unique_ptr<TF> Form;
};

TSession& Session() {
    static TSession session;
    return session;
}

void Screen(benchmark::State& state, uint8_t screen) {
    TSession& s = Session();
    if (!Game) {
        state.SkipWithError("the game could not be created");
        return;
    }
    Game->SetState(screen);
    Game->Menu->Active = true;
    // The pointer rests on the screen, away from the menu's buttons, the button up.
    SimulateMouse({20, 470}, false);
    for (auto _ : state)
        s.Form->DXTimerTimer(0);
    if (!TakeReportedErrors().empty()) state.SkipWithError("the game reported errors");
    Game->SetState(0);
}

void BM_MainMenuFrame(benchmark::State& state) {
    Screen(state, 0);
}
void BM_InformationFrame(benchmark::State& state) {
    Screen(state, 5);
}
void BM_StoryFrame(benchmark::State& state) {
    Screen(state, 2);
}

} // namespace

BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_InformationFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_StoryFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

BENCHMARK_MAIN();
