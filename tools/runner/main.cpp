// runner SCRIPT: plays a script of inputs into the game without a window and checks how it ends.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/Application.h"
#include "platform/Cp1250.h"
#include "tools/runner/Runner.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: runner SCRIPT   (SCRIPT '-' reads the standard input)\n";
        return 2;
    }
    const std::string name = argv[1];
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
