// Plays a script of inputs into the real form and game on the headless platform, frame by frame.
#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

class TF;

struct TRunResult {
    // Every error message the game raised, with the script line it happened at.
    std::vector<std::string> Errors;
    // The script's own faults (unknown command, bad number): the run stops at the first.
    std::string ScriptError;
    // What the script's last expect-exit / expect-running said, and whether it held.
    bool Expectation = true;
    std::string ExpectationFailure;
    int Frames = 0;
    bool Ok() const { return Errors.empty() && ScriptError.empty() && Expectation; }
};

class TRunner {
public:
    // Creates the form (the first frame then creates the game). The platform must already run
    // headless, with the waits of the banners skipped.
    TRunner();
    ~TRunner();

    // Runs the script; lines are read one at a time and act at once.
    TRunResult Run(std::istream& script, std::ostream& log);
    TF& Form() { return *FForm; }

private:
    bool Command(const std::vector<std::string>& words, TRunResult& result, std::ostream& log);
    void Frames(int count, TRunResult& result);
    void CollectErrors(TRunResult& result);

    std::unique_ptr<TF> FForm;
    TPoint FMouse{};
    bool FLeftDown = false;
    int FLine = 0;
};
