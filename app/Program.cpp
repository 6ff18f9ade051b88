// Program start: the command line, the window, its message loop, and the exit status. The game
// is always recorded in memory, so that a crash leaves the recording that reproduces it.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/CrashRecording.h"
#include "app/Game.h"
#include "app/Language.h"
#include "app/Main.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "platform/Application.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#ifdef __EMSCRIPTEN__
#include <utility>

#include "platform/Surface.h"
#include "platform/web/BrowserLoop.h"
#include "platform/web/BrowserPage.h"
#endif

namespace {

// The window's game from its start to its end, at the window's scale: prepare sets the form up,
// finish sees it at the end.
template <typename P, typename F>
int RunWindow(bool fullScreen, int scale, P&& prepare, F&& finish) {
    // Decoded while SDL starts its video, which takes longer.
    TGAME::DecodeFirstPicturesAhead();
    // Without a display there is nothing to play in: the reason is on standard error.
    if (!Application::Initialize(false, ProgramName)) return 1;
    int exitCode = 1;
    {
        TF form(scale);
        if (form.Handle()) {
            form.SetIcon("data/Icon.png");
            prepare(form);
            form.Show();
            if (fullScreen) form.ToggleFullScreen();
#ifdef __EMSCRIPTEN__
            BrowserLoop::WhenEnded([&form, &finish] { finish(form); });
#endif
            Application::Run(form, form.DXTimer);
            exitCode = form.ExitCode;
            finish(form);
        }
    }
    Application::Finalize();
    return exitCode;
}

int Play(TStartOptions start) {
    // A language that is not there is a command line the program cannot use; without one the
    // desktop's language chooses.
    if (const std::string problem = LanguageProblem(start.Language); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, Cp1250ToUtf8(problem).c_str());
        return UsageExitCode;
    }
    start.Language = start.Language.empty() ? EditionFromEnvironment() : EditionFor(start.Language);
    TGameRecorder recorder(StartHeader(start.Language, start.FullScreen),
                           TGameRecorder::CrashRecordingBytes);
    // Refused before the game starts, not found out when it ends.
    if (!start.RecordFile.empty()) {
        if (const std::string problem = StartRequestedRecording(recorder, start.RecordFile);
            !problem.empty()) {
            std::fprintf(stderr, "%s: cannot record into %s: %s\n", ProgramName,
                         start.RecordFile.c_str(), problem.c_str());
            return UsageExitCode;
        }
    }
    WatchDataReads(&recorder);
    const CrashRecording::TArmed armed(recorder, start.RecordFile);
    try {
        UseLanguage(start.Language);
    } catch (const EGameError& e) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, Cp1250ToUtf8(e.Located()).c_str());
        return 1;
    }
    return RunWindow(
        start.FullScreen, start.Scale,
        [&](TF& form) {
            form.Tap = &recorder;
            form.DXInput.PollTap = &recorder;
#ifdef __EMSCRIPTEN__
            // The page saves the game so far when the player asks, and the crash recording
            // when the game's code trapped.
            BrowserPage::TAnswers answers;
            answers.Recording = [&recorder, &form] {
                return recorder.FileBytes(
                    recorder.LastPicture.At(std::as_const(form.DxDraw.Surface).Pixels()));
            };
            answers.CrashRecording = CrashRecording::AfterTrap;
            BrowserPage::Answer(std::move(answers));
#endif
        },
        [&](TF& form) {
            if (!start.RecordFile.empty())
                WriteRequestedRecording(recorder, form.DxDraw.Surface, start.RecordFile);
        });
}

int Replay(const TStartOptions& start) {
    try {
        const TRecording recording = LoadRecording(start.ReplayFile);
        // Without --lang a recording plays in its own language, whatever the desktop's.
        const std::string language =
            start.Language.empty() ? recording.Header.Language : EditionFor(start.Language);
        UseLanguage(language.empty() ? start.Language : language);
        if (const std::string obstacle = ReplayObstacle(recording, language); !obstacle.empty()) {
            std::fprintf(stderr, "%s: %s cannot be replayed here: %s\n", ProgramName,
                         start.ReplayFile.c_str(), obstacle.c_str());
            return UsageExitCode;
        }
        const TReplayStart settings(recording.Header);
        TGameReplay replay(recording);
        CrashRecording::ArmForReplay(replay);
        int status = 0;
        const int exitCode = RunWindow(
            recording.Header.FullScreen, start.Scale,
            [&](TF& form) {
                replay.Attach(form);
#ifdef __EMSCRIPTEN__
                BrowserPage::TAnswers answers;
                answers.ReplayedTicks = [&replay] { return replay.Ticks(); };
                answers.RecordedTicks = recording.TickCount();
                answers.CrashRecording = CrashRecording::AfterTrap;
                BrowserPage::Answer(std::move(answers));
#endif
            },
            [&](TF& form) {
                std::string text;
                status = replay.Report(form.DxDraw.Surface, text);
                std::fputs(text.c_str(), stdout);
            });
        return exitCode ? exitCode : status;
    } catch (const EGameError& e) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, Cp1250ToUtf8(e.Located()).c_str());
        return UsageExitCode;
    }
}

} // namespace

int main(int argc, char** argv) {
    TStartOptions start;
    const TCommandLineResult parsed =
        ParseCommandLine(argc, argv, ProgramName, ProgramOptions(start));
    if (parsed.ExitCode) {
        std::fputs(parsed.Out.c_str(), stdout);
        std::fputs(parsed.Error.c_str(), stderr);
        return *parsed.ExitCode;
    }
    if (!start.RecordFile.empty() && !start.ReplayFile.empty()) {
        std::fprintf(stderr, "%s: --record and --replay do not go together\n", ProgramName);
        return UsageExitCode;
    }
    ChooseLocations(start);
    const int exitCode = start.ReplayFile.empty() ? Play(start) : Replay(start);
#ifdef __EMSCRIPTEN__
    // Reached only when no game started: the browser's frame loop never returns here.
    BrowserPage::NotStarted(exitCode);
#endif
    return exitCode;
}
