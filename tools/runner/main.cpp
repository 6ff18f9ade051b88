// runner [--lang CODE] [--record FILE] SCRIPT: plays a script of inputs into the game without a
// window, in the game's Czech or the language given, and checks how it ends; with --record the
// game is written into FILE as a recording.
// runner [--lang CODE] --replay FILE: plays a recorded game as fast as it goes and says whether
// it ended on the recorded picture.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/CrashRecording.h"
#include "app/Language.h"
#include "app/Main.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "platform/Application.h"
#include "platform/DrawList.h"
#include "platform/ErrorReport.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/runner/Runner.h"

namespace {

constexpr const char* Usage =
    "usage: runner [--lang CODE] [--check-drawing] [--record FILE] SCRIPT   (SCRIPT '-' reads "
    "the standard input)\n"
    "       runner [--lang CODE] [--check-drawing] --replay FILE\n";

void PrintErrors(const std::vector<std::string>& errors) {
    for (const std::string& e : errors)
        std::cout << "error: " << Cp1250ToUtf8(e) << "\n";
}

// The script's game keeps a crash recording, as the program's does.
int RunScript(std::istream& script, TGameRecorder& recorder, const std::string& recordFile) {
    TRunner runner;
    runner.Form().Tap = &recorder;
    runner.Form().DXInput.PollTap = &recorder;
    const TRunResult result = runner.Run(script, std::cout);
    if (!recordFile.empty())
        WriteRequestedRecording(recorder, runner.Form().DxDraw.Surface, recordFile);
    PrintErrors(result.Errors);
    if (!result.ScriptError.empty()) std::cout << "script: " << result.ScriptError << "\n";
    if (!result.Expectation)
        std::cout << "expectation failed: " << result.ExpectationFailure << "\n";
    std::cout << result.Frames << " frames, " << result.Errors.size() << " errors\n";
    return result.Ok() ? 0 : 1;
}

int Replay(const std::string& fileName, const std::string& language) {
    const TRecording recording = LoadRecording(fileName);
    if (const std::string obstacle = ReplayObstacle(recording, language); !obstacle.empty()) {
        std::cerr << "runner: " << fileName << " cannot be replayed here: " << obstacle << "\n";
        return 2;
    }
    const TReplayStart settings(recording.Header);
    TGameReplay replay(recording);
    CrashRecording::ArmForReplay(replay);
    TF form;
    replay.Attach(form);
    form.Show();
    if (recording.Header.FullScreen) form.ToggleFullScreen();
    while (!form.Closed() && form.DXTimer.Enabled) {
        form.DXTimerTimer(0);
        if (!form.TickFailed()) NoteErrorFreeTick();
    }
    PrintErrors(TakeReportedErrors());
    std::string text;
    const int status = replay.Report(form.DxDraw.Surface, text);
    std::cout << text;
    return status;
}

} // namespace

int main(int argc, char** argv) {
    std::string language = CzechLanguage, replayFile, recordFile, scriptName;
    bool usable = true, checkDrawing = false;
    for (int i = 1; i < argc && usable; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lang" && i + 1 < argc)
            language = argv[++i];
        else if (arg == "--replay" && i + 1 < argc)
            replayFile = argv[++i];
        else if (arg == "--check-drawing")
            checkDrawing = true;
        else if (arg == "--record" && i + 1 < argc)
            recordFile = argv[++i];
        else if (scriptName.empty() && (arg == "-" || arg[0] != '-'))
            scriptName = arg;
        else
            usable = false;
    }
    if (!usable || scriptName.empty() == replayFile.empty() ||
        (!recordFile.empty() && !replayFile.empty())) {
        std::cerr << Usage;
        return 2;
    }
    std::ifstream file;
    if (!scriptName.empty() && scriptName != "-") {
        file.open(scriptName);
        if (!file) {
            std::cerr << "runner: cannot open " << scriptName << "\n";
            return 2;
        }
    }

    TGameRecorder recorder(StartHeader(language, false), TGameRecorder::CrashRecordingBytes);
    // Opened before the runner moves to its own folder, where a relative name would lead
    // elsewhere; and refused before the game starts.
    if (!recordFile.empty()) {
        if (const std::string problem = StartRequestedRecording(recorder, recordFile);
            !problem.empty()) {
            std::cerr << "runner: cannot record into " << recordFile << ": " << problem << "\n";
            return 2;
        }
        std::error_code ec;
        if (recordFile != "-") recordFile = std::filesystem::absolute(recordFile, ec).string();
    }

    Application::Initialize(true);
    DrawLists::CheckEveryFrame(checkDrawing);
    SetSleepEnabled(false);
    // The game's files are relative to the working folder; by default the runner's own folder,
    // where the build puts data/. Anything named data here, even a link that leads nowhere, is
    // what the game reads and reports on.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status("data", ec)))
        std::filesystem::current_path(Application::ExeDir(), ec);
    std::optional<CrashRecording::TArmed> armed;
    if (replayFile.empty()) {
        WatchDataReads(&recorder);
        armed.emplace(recorder, recordFile);
    }
    int status = 2;
    try {
        UseLanguage(language);
        status = replayFile.empty()
                     ? RunScript(file.is_open() ? file : std::cin, recorder, recordFile)
                     : Replay(replayFile, language);
    } catch (const EGameError& e) {
        std::cerr << "runner: " << Cp1250ToUtf8(e.Located()) << "\n";
    }
    Application::Finalize();
    if (checkDrawing && DrawLists::FramesDrawnWrong() > 0) {
        std::cerr << "runner: " << DrawLists::FramesDrawnWrong()
                  << " frames drawn only where they changed differ from drawing them whole\n";
        return 3;
    }
    return status;
}
