#include "tools/runner/Runner.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/Game.h"
#include "app/Main.h"
#include "platform/Cp1250.h"
#include "platform/ErrorReport.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/Mouse.h"
#include "platform/PictureFile.h"

namespace {

constexpr int DefaultClickHold = 31; // the press frame and 30 more fill a 300 ms menu delay

struct TPadName {
    const char* Name;
    TDXInputState State;
};
constexpr TPadName PadNames[] = {{"pad:up", isUp},           {"pad:down", isDown},
                                 {"pad:left", isLeft},       {"pad:right", isRight},
                                 {"pad:button1", isButton1}, {"pad:button2", isButton2},
                                 {"pad:button9", isButton9}};

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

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
    if (shift & (ssAlt | ssCtrl)) return 0;
    if (key >= 'A' && key <= 'Z') return static_cast<char>((shift & ssShift) ? key : key + 32);
    if (key >= '0' && key <= '9' && !(shift & ssShift)) return static_cast<char>(key);
    if (key == VK_SPACE) return ' ';
    return 0;
}

} // namespace

TRunner::TRunner() {
    SimulateMouse(FMouse, false);
    FForm = std::make_unique<TF>();
    FForm->DXTimer.FixFrameRate(100);
    FForm->Show();
}

TRunner::~TRunner() = default;

void TRunner::CollectErrors(TRunResult& result) {
    for (const std::string& e : TakeReportedErrors())
        result.Errors.push_back("line " + std::to_string(FLine) + ": " + e);
}

void TRunner::Frames(int count, TRunResult& result) {
    for (int i = 0; i < count && !FForm->Closed(); ++i) {
        if (FForm->DXTimer.Enabled) {
            FForm->DXTimerTimer(0);
            // As the message loop does: a message that repeats is shown again after a good tick.
            if (!FForm->TickFailed()) NoteErrorFreeTick();
        }
        ++result.Frames;
    }
}

bool TRunner::Command(const std::vector<std::string>& w, TRunResult& result, std::ostream& log) {
    const std::string& c = w[0];
    auto fail = [&](const std::string& why) {
        result.ScriptError = "line " + std::to_string(FLine) + ": " + why;
        return false;
    };
    auto number = [&](size_t i, int& v, int lo) {
        return i < w.size() && ParseInt(w[i], v) && v >= lo;
    };
    int a = 0, b = 0, n = 0;
    if (c == "wait") {
        if (w.size() != 2 || !number(1, n, 0)) return fail("wait N");
        Frames(n, result);
    } else if (c == "mouse") {
        if (w.size() != 3 || !number(1, a, -100000) || !number(2, b, -100000))
            return fail("mouse X Y");
        FMouse = {a, b};
        SimulateMouse(FMouse, FLeftDown);
    } else if (c == "down" || c == "up") {
        if (w.size() != 1) return fail(c + " takes nothing");
        FLeftDown = c == "down";
        SimulateMouse(FMouse, FLeftDown);
    } else if (c == "click") {
        n = DefaultClickHold;
        if ((w.size() != 3 && w.size() != 4) || !number(1, a, -100000) || !number(2, b, -100000) ||
            (w.size() == 4 && !number(3, n, 0)))
            return fail("click X Y [holdframes]");
        FMouse = {a, b};
        SimulateMouse(FMouse, true);
        Frames(n, result);
        FLeftDown = false;
        SimulateMouse(FMouse, false);
    } else if (c == "key") {
        uint16_t key = 0;
        TShiftState shift = 0;
        if (w.size() != 2 || !ParseKey(w[1], key, shift))
            return fail("key NAME (for example Escape, Alt+Enter, Shift+A)");
        if (!FForm->Closed()) {
            FForm->FormKeyDown(key, shift);
            if (const char typed = TypedBy(key, shift); typed && !FForm->Closed())
                FForm->FormKeyPress(typed);
        }
    } else if (c == "type") {
        const std::string text = w.size() > 1 ? w[1] : "";
        std::string cp1250;
        if (w.size() != 2 || !Utf8ToCp1250(text, cp1250))
            return fail("type TEXT (one word of characters that cp1250 holds)");
        for (char ch : cp1250)
            if (!FForm->Closed()) FForm->FormKeyPress(ch);
    } else if (c == "hold") {
        if (w.size() < 3 || !number(w.size() - 1, n, 0)) return fail("hold NAME... N");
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
            if (!found && ParseKey(w[i], key, shift) && shift == 0) {
                keys.push_back(key);
                found = true;
            }
            if (!found) return fail("hold: unknown key or controller state " + w[i]);
        }
        for (uint16_t k : keys)
            SetKeyHeld(k, true);
        for (TDXInputState s : pads)
            SimulateControllerState(s, true);
        Frames(n, result);
        for (uint16_t k : keys)
            SetKeyHeld(k, false);
        for (TDXInputState s : pads)
            SimulateControllerState(s, false);
    } else if (c == "frametime") {
        if (w.size() != 2 || !number(1, n, 1) || n > 1000 || 1000 / (1000 / n) != n)
            return fail("frametime MS (a whole number of ms per frame that 1000 div rate gives)");
        FForm->DXTimer.FixFrameRate(static_cast<uint32_t>(1000 / n));
    } else if (c == "shot") {
        if (w.size() != 2) return fail("shot FILE.png");
        SaveSurfacePng(FForm->DxDraw.Surface, w[1]);
        log << "shot " << w[1] << "\n";
    } else if (c == "expect-exit") {
        int code = 0;
        if (w.size() > 2 || (w.size() == 2 && !number(1, code, 0)))
            return fail("expect-exit [CODE]");
        result.Expectation = FForm->Closed() && FForm->ExitCode == code;
        if (!result.Expectation)
            result.ExpectationFailure =
                FForm->Closed() ? "the game ended with status " + std::to_string(FForm->ExitCode)
                                : "the game is still running";
    } else if (c == "expect-running") {
        if (w.size() != 1) return fail("expect-running takes nothing");
        result.Expectation = !FForm->Closed();
        if (!result.Expectation)
            result.ExpectationFailure =
                "the game ended with status " + std::to_string(FForm->ExitCode);
    } else {
        return fail("unknown command " + c);
    }
    return true;
}

TRunResult TRunner::Run(std::istream& script, std::ostream& log) {
    TRunResult result;
    TakeReportedErrors();
    FLine = 0;
    for (std::string line; std::getline(script, line);) {
        ++FLine;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        bool ok = false;
        try {
            ok = Command(words, result, log);
        } catch (const std::exception& e) {
            // A fault outside the game's own events (a screenshot that cannot be written).
            result.ScriptError = "line " + std::to_string(FLine) + ": " + e.what();
        }
        CollectErrors(result);
        if (!ok) break;
    }
    return result;
}
