/*
 * Plays a script of text commands into the real form, one line at a time. Run cuts a line into
 * words, Command looks its first word up in a table and calls the step listed there, and the step
 * moves the simulated mouse, sends keys or checks the form. Script time passes only in Frames, so
 * input that the game polls has no effect until a command that runs frames. FMouse and FLeftDown
 * carry the pointer from one command to the next, and FLine puts the line number into messages.
 */
#include "tools/runner/Runner.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Screenshot.h"
#include "platform/ErrorReport.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/Mouse.h"
#include "platform/core/ByteStream.h"
#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"
#include "widgets/DXMenu.h"

namespace {

// Holds for the 10 ms frames the constructor sets. After "frametime 5" the same 31 frames span
// only 155 ms, so the script must give holdframes or wait longer.
constexpr int DefaultClickHold = 31; // the press frame and 30 more fill a 300 ms menu delay
constexpr int MinPosition = -100000; // pointer positions may lie off the back surface

// Hold compares these names as whole words before it tries key names. The "pad:" prefix keeps them
// apart: "up" alone goes to ParseKey.
struct TPadName {
    const char* Name;
    TDXInputState State;
};
constexpr TPadName PadNames[] = {{"pad:up", isUp},           {"pad:down", isDown},
                                 {"pad:left", isLeft},       {"pad:right", isRight},
                                 {"pad:button1", isButton1}, {"pad:button2", isButton2},
                                 {"pad:button9", isButton9}};

// Takes the text only when all of it is a number: "12x" fails because parsing stops before the
// end, and a number too big for int fails through ec. On false the value may still have changed
// ("12x" leaves 12), so callers must not use it then.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Splits at white space with no quoting, so a file name or text with a blank in it cannot be given
// as one word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// "Alt+Enter", "Shift+A", "Escape".
bool ParseKey(const std::string& text, uint16_t& key, TShiftState& shift) {
    shift = 0;
    std::string rest = text;
    // Takes one modifier off the front per round. A plus at the very end belongs to the key's
    // name: "Ctrl++" gives Ctrl and then "+". An empty or unknown modifier, as in "+A", refuses
    // the whole word.
    for (;;) {
        const size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        const std::string mod = rest.substr(0, plus);
        if (AnsiSameText(mod, "Alt"))
            shift |= ssAlt;
        else if (AnsiSameText(mod, "Shift"))
            shift |= ssShift;
        else if (AnsiSameText(mod, "Ctrl"))
            shift |= ssCtrl;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    key = VirtualKeyFromName(rest);
    return key != 0;
}

// The character the key types on a US layout, or 0.
char TypedBy(uint16_t key, TShiftState shift) {
    // Keys that give 0 here, such as Shift+1 or Escape, reach the form as a key press down without
    // a character.
    if (shift & (ssAlt | ssCtrl)) return 0;
    // Letter key codes equal the capital letters, and the small ones lie 32 higher: 'A' is 65, 'a'
    // is 97.
    if (key >= 'A' && key <= 'Z') return static_cast<char>((shift & ssShift) ? key : key + 32);
    if (key >= '0' && key <= '9' && !(shift & ssShift)) return static_cast<char>(key);
    if (key == VK_SPACE) return ' ';
    return 0;
}

} // namespace

TRunner::TRunner() {
    // The pointer is put at the corner with the button up before the form exists, so that creating
    // and showing it already sees the simulated mouse.
    SimulateMouse(FMouse, false);
    FForm = std::make_unique<TF>();
    FForm->DXTimer.FixFrameRate(100);
    FForm->Show();
}

// Defined here and not in the header, because unique_ptr needs the complete TF to delete it and
// the header only declares it.
TRunner::~TRunner() = default;

// Run calls this after each command, also after one that failed or threw, so FLine is still the
// line that caused the errors.
void TRunner::CollectErrors(TRunResult& result) {
    for (const std::string& e : TakeReportedErrors())
        result.Errors.push_back("line " + std::to_string(FLine) + ": " + e);
}

void TRunner::Frames(int count, TRunResult& result) {
    // Closing the form ends the count early: if the third tick of "wait 10" closes it, 3 frames
    // are counted. While the timer is disabled a frame counts but does not tick.
    for (int i = 0; i < count && !FForm->Closed(); ++i) {
        if (FForm->DXTimer.Enabled) {
            FForm->DXTimerTimer(0);
            // As the message loop does: a message that repeats is shown again after a good tick.
            if (!FForm->TickFailed()) NoteErrorFreeTick();
        }
        ++result.Frames;
    }
}

// A step's checks of its words: the word at i is a whole number of at least lo.
bool TRunner::TScriptLine::Number(size_t i, int& value, int lo) const {
    return i < Words.size() && ParseInt(Words[i], value) && value >= lo;
}

bool TRunner::Command(const TScriptLine& line) {
    // The script's commands: the name, the form of the words that the fault shows when they do
    // not fit, and the step that plays it. A step returns false when its words do not fit; it
    // may give a more telling fault than the form.
    using TStep = bool (TRunner::*)(const TScriptLine&, std::string& fault);
    static constexpr struct {
        std::string_view Name;
        std::string_view Form;
        TStep Step;
    } Commands[] = {
        {"wait", "wait N", &TRunner::Wait},
        {"mouse", "mouse X Y", &TRunner::MoveMouse},
        {"down", "down takes nothing", &TRunner::Button},
        {"up", "up takes nothing", &TRunner::Button},
        {"click", "click X Y [holdframes]", &TRunner::Click},
        {"press", "press BUTTON [holdframes] (a button of the menu on the screen, by its name)",
         &TRunner::Press},
        {"key", "key NAME (for example Escape, Alt+Enter, Shift+A)", &TRunner::Key},
        {"type", "type TEXT (one word of characters that cp1250 holds)", &TRunner::Type},
        {"hold", "hold NAME... N", &TRunner::Hold},
        {"frametime", "frametime MS (a whole number of ms per frame that 1000 div rate gives)",
         &TRunner::FrameTime},
        {"shot", "shot FILE.png", &TRunner::Shot},
        {"expect-exit", "expect-exit [CODE]", &TRunner::ExpectExit},
        {"expect-running", "expect-running takes nothing", &TRunner::ExpectRunning},
    };
    // Run passes on only lines that have a word, so Words[0] exists. This text stays if no row
    // matches; names are compared exactly, so "Wait" is unknown.
    std::string fault = "unknown command " + line.Words[0];
    for (const auto& c : Commands)
        if (line.Words[0] == c.Name) {
            // The form must be set before the step runs, because the step may replace it with its
            // own message.
            fault = c.Form;
            if ((this->*c.Step)(line, fault)) return true;
            break;
        }
    line.Result.ScriptError = "line " + std::to_string(FLine) + ": " + fault;
    return false;
}

bool TRunner::Wait(const TScriptLine& line, std::string&) {
    int n = 0;
    // The word count is checked apart from Number, which would not notice extra words.
    if (line.Words.size() != 2 || !line.Number(1, n, 0)) return false;
    Frames(n, line.Result);
    return true;
}

bool TRunner::MoveMouse(const TScriptLine& line, std::string&) {
    int x = 0, y = 0;
    if (line.Words.size() != 3 || !line.Number(1, x, MinPosition) ||
        !line.Number(2, y, MinPosition))
        return false;
    FMouse = {x, y};
    // The button stays as the last command left it, so down, mouse, wait and up make a drag.
    SimulateMouse(FMouse, FLeftDown);
    return true;
}

bool TRunner::Button(const TScriptLine& line, std::string&) {
    if (line.Words.size() != 1) return false;
    // The table sends both "down" and "up" here, so anything but "down" means up.
    FLeftDown = line.Words[0] == "down";
    SimulateMouse(FMouse, FLeftDown);
    return true;
}

void TRunner::ClickAt(TPoint at, int hold, TRunResult& result) {
    FMouse = at;
    SimulateMouse(FMouse, true);
    // With hold 0 no frame runs between press and release, so a menu that polls the button in its
    // tick cannot see the click.
    Frames(hold, result);
    // Also ends a press that an earlier "down" began.
    FLeftDown = false;
    SimulateMouse(FMouse, false);
}

bool TRunner::Click(const TScriptLine& line, std::string&) {
    const size_t count = line.Words.size();
    int x = 0, y = 0, hold = DefaultClickHold;
    if ((count != 3 && count != 4) || !line.Number(1, x, MinPosition) ||
        !line.Number(2, y, MinPosition) || (count == 4 && !line.Number(3, hold, 0)))
        return false;
    ClickAt({x, y}, hold, line.Result);
    return true;
}

// Clicks the middle of a button found by its name, so that a script survives a menu's layout
// changing under it.
bool TRunner::Press(const TScriptLine& line, std::string& fault) {
    const size_t count = line.Words.size();
    int hold = DefaultClickHold;
    if ((count != 2 && count != 3) || (count == 3 && !line.Number(2, hold, 0))) return false;
    // The first frame creates the game, so a press before any wait finds no menu.
    const TDXMenu* menu = Game && !FForm->Closed() ? Game->Menu : nullptr;
    if (!menu || !menu->Active) {
        fault = "press: no menu is on the screen";
        return false;
    }
    std::string names;
    for (int k = 1; k <= menu->ButtonCount; ++k) {
        const TDXBut& b = menu->Button(k);
        // The name must match exactly, and the first of two buttons with the same name is taken.
        if (b.Name == line.Words[1]) {
            // The point is worked out before any frame runs, since the click may replace the menu.
            // Edges 100 and 181 give 140.
            const TRect r = menu->ButtonRect(k);
            ClickAt({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, hold, line.Result);
            return true;
        }
        names += " " + b.Name;
    }
    fault = "press: the menu on the screen has no button " + line.Words[1] + "; it has" + names;
    return false;
}

bool TRunner::Key(const TScriptLine& line, std::string&) {
    uint16_t key = 0;
    TShiftState shift = 0;
    if (line.Words.size() != 2 || !ParseKey(line.Words[1], key, shift)) return false;
    // Once the game has ended, keys are dropped but the command still succeeds, so that the script
    // can go on to expect-exit.
    if (!FForm->Closed()) {
        FForm->FormKeyDown(key, shift);
        // Asked again, because the key down may itself have closed the form.
        if (const char typed = TypedBy(key, shift); typed && !FForm->Closed())
            FForm->FormKeyPress(typed);
    }
    return true;
}

bool TRunner::Type(const TScriptLine& line, std::string&) {
    std::string typed;
    // The script's UTF-8 becomes one byte per character, and each byte is sent as one key press. A
    // character the code page lacks refuses the word before anything is typed.
    if (line.Words.size() != 2 || !TextCodePage().FromUtf8(line.Words[1], typed)) return false;
    for (char ch : typed)
        if (!FForm->Closed()) FForm->FormKeyPress(ch);
    return true;
}

bool TRunner::Hold(const TScriptLine& line, std::string& fault) {
    const std::vector<std::string>& w = line.Words;
    int n = 0;
    // The last word is the frame count and those between are names: "hold Left pad:up 20" holds
    // two inputs for 20 frames.
    if (w.size() < 3 || !line.Number(w.size() - 1, n, 0)) return false;
    std::vector<uint16_t> keys;
    std::vector<TDXInputState> pads;
    for (size_t i = 1; i + 1 < w.size(); ++i) {
        bool found = false;
        for (const TPadName& p : PadNames)
            if (AnsiSameText(w[i], p.Name)) {
                pads.push_back(p.State);
                found = true;
            }
        TShiftState shift = 0;
        uint16_t key = 0;
        // Only plain keys can be held; a combination such as Shift+A is refused as unknown.
        if (!found && ParseKey(w[i], key, shift) && shift == 0) {
            keys.push_back(key);
            found = true;
        }
        if (!found) {
            fault = "hold: unknown key or controller state " + w[i];
            return false;
        }
    }
    // Nothing is pressed until every name is known, so a fault in the list leaves no key held.
    for (uint16_t k : keys)
        SetKeyHeld(k, true);
    for (TDXInputState s : pads)
        SimulateControllerState(s, true);
    Frames(n, line.Result);
    // Frames also returns when the game ends early, so the keys and states are let go in that case
    // too.
    for (uint16_t k : keys)
        SetKeyHeld(k, false);
    for (TDXInputState s : pads)
        SimulateControllerState(s, false);
    return true;
}

bool TRunner::FrameTime(const TScriptLine& line, std::string&) {
    int ms = 0;
    // The timer takes a whole rate, so the time must survive the way there and back: 16 gives rate
    // 62 and 16 again, but 300 gives 3 and then 333, and is refused. The limits 1 and 1000 come
    // first because they keep both divisions from dividing by zero.
    if (line.Words.size() != 2 || !line.Number(1, ms, 1) || ms > 1000 || 1000 / (1000 / ms) != ms)
        return false;
    FForm->DXTimer.FixFrameRate(static_cast<uint32_t>(1000 / ms));
    return true;
}

bool TRunner::Shot(const TScriptLine& line, std::string&) {
    if (line.Words.size() != 2) return false;
    // A failed write throws; Run turns that into the script's error and stops.
    WriteWholeFile(line.Words[1], ScreenPng(FForm->DxDraw.Surface));
    line.Log << "shot " << line.Words[1] << "\n";
    return true;
}

bool TRunner::ExpectExit(const TScriptLine& line, std::string&) {
    int code = 0;
    if (line.Words.size() > 2 || (line.Words.size() == 2 && !line.Number(1, code, 0))) return false;
    TRunResult& result = line.Result;
    // An expectation that does not hold is a result and not a script fault, so the script goes on,
    // and a later expect command overwrites this flag. Without CODE the status must be 0.
    result.Expectation = FForm->Closed() && FForm->ExitCode == code;
    if (!result.Expectation)
        result.ExpectationFailure =
            FForm->Closed() ? "the game ended with status " + std::to_string(FForm->ExitCode)
                            : "the game is still running";
    return true;
}

bool TRunner::ExpectRunning(const TScriptLine& line, std::string&) {
    if (line.Words.size() != 1) return false;
    TRunResult& result = line.Result;
    result.Expectation = !FForm->Closed();
    if (!result.Expectation)
        result.ExpectationFailure = "the game ended with status " + std::to_string(FForm->ExitCode);
    return true;
}

TRunResult TRunner::Run(std::istream& script, std::ostream& log) {
    TRunResult result;
    // Drops errors reported before the script began, which would otherwise be blamed on its first
    // line.
    TakeReportedErrors();
    FLine = 0;
    for (std::string line; std::getline(script, line);) {
        ++FLine;
        // A comment starts at any '#', even inside a word: "type a#b" types only "a".
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        // Stays false when Command throws, so a thrown fault ends the run just as a refused line
        // does. Errors of the game alone do not stop it.
        bool ok = false;
        try {
            ok = Command({words, result, log});
        } catch (const std::exception& e) {
            // A fault outside the game's own events (a screenshot that cannot be written).
            result.ScriptError = "line " + std::to_string(FLine) + ": " + e.what();
        }
        CollectErrors(result);
        if (!ok) break;
    }
    return result;
}
