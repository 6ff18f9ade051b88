// runner [--lang CODE] SCRIPT: plays a script of inputs into the game without a window, in the
// game's Czech or the language given, and checks how it ends.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Language.h"
#include "platform/Application.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/runner/Runner.h"

int main(int argc, char** argv) {
    const bool lang = argc == 4 && std::strcmp(argv[1], "--lang") == 0;
    if (argc != 2 && !lang) {
        std::cerr << "usage: runner [--lang CODE] SCRIPT   (SCRIPT '-' reads the standard input)\n";
        return 2;
    }
    const std::string name = argv[argc - 1];
    std::ifstream file;
    if (name != "-") {
        file.open(name);
        if (!file) {
            std::cerr << "runner: cannot open " << name << "\n";
            return 2;
        }
    }
    std::istream& script = name == "-" ? std::cin : file;

    Application::Initialize(true);
    SetSleepEnabled(false);
    // The game's files are relative to the working folder; by default the runner's own folder,
    // where the build puts data/. Anything named data here, even a link that leads nowhere, is
    // what the game reads and reports on.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status("data", ec)))
        std::filesystem::current_path(Application::ExeDir(), ec);
    try {
        UseLanguage(lang ? argv[2] : CzechLanguage);
    } catch (const EGameError& e) {
        std::cerr << "runner: " << Cp1250ToUtf8(e.what()) << "\n";
        return 2;
    }
    int status = 0;
    {
        TRunner runner;
        const TRunResult result = runner.Run(script, std::cout);
        for (const std::string& e : result.Errors)
            std::cout << "error: " << Cp1250ToUtf8(e) << "\n";
        if (!result.ScriptError.empty()) std::cout << "script: " << result.ScriptError << "\n";
        if (!result.Expectation)
            std::cout << "expectation failed: " << result.ExpectationFailure << "\n";
        std::cout << result.Frames << " frames, " << result.Errors.size() << " errors\n";
        status = result.Ok() ? 0 : 1;
    }
    Application::Finalize();
    return status;
}
