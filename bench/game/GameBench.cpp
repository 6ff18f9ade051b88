// Start-up and start-of-game times of the real game object with the built data, headless, and
// the peak memory of a whole scripted playthrough. Run from the folder that holds data/.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/Game.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void InitializeOnce() {
    static const bool done = [] {
        Application::Initialize(true);
        // The banners' waits are not part of the work measured.
        SetSleepEnabled(false);
        return true;
    }();
    (void)done;
}

// From nothing to the first main-menu frame on the back surface: the form with its components,
// the game object with groups 0 and 1 loaded, one whole frame step.
void BM_StartUp(benchmark::State& state) {
    InitializeOnce();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto* form = new TF();
        form->DXTimer.FixFrameRate(100);
        form->DXTimerTimer(0);
        const auto end = Clock::now();
        const bool ok = Game != nullptr && Game->State == 0;
        delete form;
        if (!ok) {
            state.SkipWithError("the game object was not created: is data/ here?");
            break;
        }
        state.SetIterationTime(Seconds(start, end));
    }
    if (!TakeReportedErrors().empty()) state.SkipWithError("errors reported");
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From the story screen to the base: loading banner, group 2, the in-game object with its map
// and engine, the base's first frame. The way back (EndGame) is not counted.
void BM_StartOfGame(benchmark::State& state) {
    InitializeOnce();
    TF form;
    form.DXTimer.FixFrameRate(100);
    form.DXTimerTimer(0);
    if (Game == nullptr) {
        state.SkipWithError("the game object was not created: is data/ here?");
        return;
    }
    try {
        for (auto _ : state) {
            Game->SetState(2);
            const auto start = Clock::now();
            Game->StartGame();
            const auto end = Clock::now();
            const bool ok = Game->State == 7 && Game->Ingame != nullptr;
            Game->EndGame();
            if (!ok) {
                state.SkipWithError("the game did not start");
                break;
            }
            state.SetIterationTime(Seconds(start, end));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    if (!TakeReportedErrors().empty()) state.SkipWithError("errors reported");
}
BENCHMARK(BM_StartOfGame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The runner plays the whole playthrough script in a child process; its peak resident set is
// what the kernel kept for it. The time is the playthrough's wall time.
void BM_PlaythroughPeakMemory(benchmark::State& state) {
    const char* script = std::getenv("GAME_PLAYTHROUGH_SCRIPT");
    const std::string scriptPath = script ? script : GAME_PLAYTHROUGH_SCRIPT;
    const std::string runner = Application::ExeDir() + "runner";
    long peakKb = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
            execl(runner.c_str(), runner.c_str(), scriptPath.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
            state.SkipWithError("could not run the runner");
            break;
        }
        const auto end = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the playthrough failed: " + runner + " " + scriptPath).c_str());
            break;
        }
        state.SetIterationTime(Seconds(start, end));
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_PlaythroughPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
