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
    // One command line of the script being played: its words, what it reports into.
    struct TScriptLine {
        const std::vector<std::string>& Words;
        TRunResult& Result;
        std::ostream& Log;
        bool Number(size_t i, int& value, int lo) const;
    };
    bool Command(const TScriptLine& line);
    // The commands' steps (the table in Command names them).
    bool Wait(const TScriptLine& line, std::string& fault);
    bool MoveMouse(const TScriptLine& line, std::string& fault);
    bool Button(const TScriptLine& line, std::string& fault);
    bool Click(const TScriptLine& line, std::string& fault);
    bool Press(const TScriptLine& line, std::string& fault);
    bool Key(const TScriptLine& line, std::string& fault);
    bool Type(const TScriptLine& line, std::string& fault);
    bool Hold(const TScriptLine& line, std::string& fault);
    bool FrameTime(const TScriptLine& line, std::string& fault);
    bool Shot(const TScriptLine& line, std::string& fault);
    bool ExpectExit(const TScriptLine& line, std::string& fault);
    bool ExpectRunning(const TScriptLine& line, std::string& fault);
    void Frames(int count, TRunResult& result);
    // Moves the pointer to at, holds the left button down for hold frames, releases it.
    void ClickAt(TPoint at, int hold, TRunResult& result);
    void CollectErrors(TRunResult& result);

    std::unique_ptr<TF> FForm;
    TPoint FMouse{};
    bool FLeftDown = false;
    int FLine = 0;
};
