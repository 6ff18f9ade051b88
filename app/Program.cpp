// Program start: the command line, the window, its message loop, and the exit status.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Language.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"

int main(int argc, char** argv) {
    TStartOptions start;
    const TCommandLineResult parsed =
        ParseCommandLine(argc, argv, ProgramName, ProgramOptions(start));
    if (parsed.ExitCode) {
        std::fputs(parsed.Out.c_str(), stdout);
        std::fputs(parsed.Error.c_str(), stderr);
        return *parsed.ExitCode;
    }
    ChooseLocations(start);
    try {
        UseLanguage(start.Language);
    } catch (const EGameError& e) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, Cp1250ToUtf8(e.Located()).c_str());
        return 1;
    }
    // Without a display there is nothing to play in: the reason is on standard error.
    if (!Application::Initialize(false, ProgramName)) return 1;
    int exitCode = 1;
    {
        TF form;
        if (form.Handle()) {
            form.SetIcon("data/Icon.png");
            form.Show();
            if (start.FullScreen) form.ToggleFullScreen();
            Application::Run(form, form.DXTimer);
            exitCode = form.ExitCode;
        }
    }
    Application::Finalize();
    return exitCode;
}
