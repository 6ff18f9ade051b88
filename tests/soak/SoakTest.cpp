// Long random play through the runner: clicks, drags, keys and controller states over every
// screen, then a mission with the fire button held. Nothing may raise an error, crash, leak (the
// sanitizer build checks), let the engine's actor table grow past its size or draw a frame only
// where it changed into another picture than drawing it whole gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "ingame/IngameC.h"
#include "platform/Application.h"
#include "platform/DrawList.h"
#include "tools/runner/Runner.h"
#include "widgets/DXMenu.h"

namespace {

// Keys the random player may press; Escape is left out, it would only end the run early.
constexpr const char* RandomKeys[] = {
    "A",         "Z",       "X",       "K",       "J",         "H",      "L",
    "0",         "9",       "Space",   "Enter",   "Backspace", "Delete", "Left",
    "Right",     "Up",      "Down",    "Home",    "End",       "Tab",    "F2",
    "Alt+Enter", "Shift+A", "Numpad8", "Numpad2", "Numpad4",   "Numpad6"};
constexpr const char* RandomHolds[] = {
    "Left",     "Right",    "Up",        "Down",        "Space",       "Enter",      "K",
    "J",        "H",        "L",         "Z",           "X",           "F2",         "pad:up",
    "pad:down", "pad:left", "pad:right", "pad:button1", "pad:button2", "pad:button9"};
constexpr const char* Directions[] = {"Left",     "Right",     "Up",     "Down",
                                      "pad:left", "pad:right", "pad:up", "pad:down"};

struct TSoakTotals {
    long Frames = 0;
    int MaxActors = 0;
    std::set<int> States;
    std::set<int> Screens;
    std::vector<std::string> Errors;
};

class TSoak {
public:
    TSoak(unsigned seed, TSoakTotals& totals) : FRandom(seed), FTotals(totals) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRandom); }

    // One script run by the runner; false once the game has ended or the script was refused.
    bool Play(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream log;
        const TRunResult r = FRunner.Run(in, log);
        FTotals.Frames += r.Frames;
        FFramesHere += r.Frames;
        for (const std::string& e : r.Errors)
            FTotals.Errors.push_back(e);
        EXPECT_EQ(r.ScriptError, "") << script;
        Observe();
        return r.ScriptError.empty() && !FRunner.Form().Closed();
    }

    // Frames one at a time, so that the guard sees every frame's state before the next.
    bool Frames(int n, const std::string& held = "") {
        for (int i = 0; i < n; ++i) {
            Guard();
            if (!Play(held.empty() ? "wait 1\n" : "hold " + held + " 1\n")) return false;
        }
        return true;
    }

    void Mouse(int x, int y) {
        FX = x;
        FY = y;
        Play("mouse " + std::to_string(x) + " " + std::to_string(y) + "\n");
    }
    void Button(bool down) {
        FDown = down;
        Play(down ? "down\n" : "up\n");
    }

    // A press held for a few frames on a button of the menu shown now, or anywhere.
    void RandomClick(bool onButton) {
        int x = Uniform(-20, 660), y = Uniform(-20, 500);
        if (onButton && Game && Game->Menu && Game->Menu->ButtonCount > 0) {
            const TRect r = Game->Menu->ButtonRect(Uniform(1, Game->Menu->ButtonCount));
            x = Uniform(r.Left, std::max(r.Left, r.Right - 1));
            y = Uniform(r.Top, std::max(r.Top, r.Bottom - 1));
        }
        Mouse(x, y);
        Button(true);
        Frames(Uniform(1, 40));
        Button(false);
    }

    // Random input over the menu screens and the base; the mission is entered later, on purpose.
    void MenuPhase(long frames) {
        const long end = FFramesHere + frames;
        while (FFramesHere < end && !FRunner.Form().Closed()) {
            const int what = Uniform(1, 100);
            if (what <= 40)
                RandomClick(true);
            else if (what <= 55)
                RandomClick(false);
            else if (what <= 70) {
                Mouse(Uniform(-20, 660), Uniform(-20, 500));
                Frames(Uniform(1, 20));
            } else if (what <= 75) {
                Button(!FDown);
                Frames(Uniform(1, 10));
            } else if (what <= 88) {
                Play(std::string("key ") + RandomKeys[Uniform(0, std::size(RandomKeys) - 1)] +
                     "\n");
                Frames(Uniform(0, 3));
            } else if (what <= 92) {
                Play("type Jm\xC3\xA9no\n");
            } else {
                Frames(Uniform(1, 30), RandomHolds[Uniform(0, std::size(RandomHolds) - 1)]);
            }
        }
        if (FDown) Button(false);
    }

    // From whatever screen is shown, the way back to the base and on into the mission.
    bool EnterMission() {
        FAllowMission = true;
        for (int attempt = 0; attempt < 40 && !FRunner.Form().Closed(); ++attempt) {
            if (!Game) return false;
            if (Game->State == StateInGame && Game->Ingame->Screen == ScreenMission) return true;
            int button = 1;
            if (Game->State == StateLoadGame) button = LoadGameBack;
            if (Game->State == StateInformation) button = InformationBack;
            if (!Game->Menu->Active) {
                ADD_FAILURE() << "the menu of state " << int(Game->State) << " no longer reacts";
                return false;
            }
            const TRect r = Game->Menu->ButtonRect(button);
            Mouse((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            Button(true);
            Frames(2);
            Button(false);
            Frames(40);
        }
        return Game && Game->State == StateInGame && Game->Ingame->Screen == ScreenMission;
    }

    // Walking about with the fire button held all the time; now and then the mouse and keys too.
    void MissionPhase(long frames) {
        const long end = FFramesHere + frames;
        while (FFramesHere < end && !FRunner.Form().Closed()) {
            std::string held = "Space";
            const int directions = Uniform(0, 2);
            for (int i = 0; i < directions; ++i)
                held += std::string(" ") + Directions[Uniform(0, std::size(Directions) - 1)];
            const int what = Uniform(1, 100);
            if (what <= 10)
                Mouse(Uniform(-20, 660), Uniform(-20, 500));
            else if (what <= 15)
                Button(!FDown);
            else if (what <= 22)
                Play(std::string("key ") + RandomKeys[Uniform(0, std::size(RandomKeys) - 1)] +
                     "\n");
            Frames(static_cast<int>(std::min<long>(Uniform(5, 60), end - FFramesHere)), held);
        }
    }

    // Escape ends the program through its closing banner.
    void Quit() {
        Play("key Escape\nexpect-exit 0\n");
        EXPECT_TRUE(FRunner.Form().Closed());
        EXPECT_EQ(FRunner.Form().ExitCode, 0);
    }

    long FramesHere() const { return FFramesHere; }

private:
    // Random input may press anything but the main menu's quit button (and, before the mission
    // phase, the base's mission button, which has no way back): the button is let go first.
    void Guard() {
        if (!Game || !FDown || !Game->Menu || !Game->Menu->Active) return;
        int forbidden = 0;
        if (Game->State == StateMainMenu) forbidden = MainMenuQuit;
        if (!FAllowMission && Game->State == StateInGame && Game->Ingame &&
            Game->Ingame->Screen == ScreenMain)
            forbidden = BaseStartMission;
        if (forbidden == 0 || forbidden > Game->Menu->ButtonCount) return;
        const TRect r = Game->Menu->ButtonRect(forbidden);
        if (FX >= r.Left && FX < r.Right && FY >= r.Top && FY < r.Bottom) Button(false);
    }

    void Observe() {
        if (!Game) return;
        FTotals.States.insert(Game->State);
        if (Game->State == StateInGame && Game->Ingame) {
            FTotals.Screens.insert(Game->Ingame->Screen);
            if (Game->Ingame->Engine) {
                const int count = Game->Ingame->Engine->ActorCount();
                FTotals.MaxActors = std::max(FTotals.MaxActors, count);
                ASSERT_LE(count, MaxActors);
                ASSERT_GE(count, 0);
            }
        }
    }

    TRunner FRunner;
    std::mt19937 FRandom;
    TSoakTotals& FTotals;
    long FFramesHere = 0;
    int FX = 0, FY = 0;
    bool FDown = false;
    bool FAllowMission = false;
};

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(Soak, RandomPlayOverEveryScreenAndTheMission) {
    Application::Initialize(true);
    SetSleepEnabled(false);
    DrawLists::CheckEveryFrame(true);
    // Two games, each a long stretch on the menu screens and the base, then a mission to the end.
    const long total = EnvNumber("SOAK_FRAMES", 100000);
    const unsigned seed = static_cast<unsigned>(EnvNumber("SOAK_SEED", 20001));
    TSoakTotals totals;
    for (int game = 0; game < 2; ++game) {
        TSoak soak(seed + game, totals);
        soak.MenuPhase(total * 3 / 10);
        ASSERT_TRUE(soak.EnterMission()) << "the mission could not be reached in game " << game;
        soak.MissionPhase(total / 2 - soak.FramesHere());
        soak.Quit();
        if (HasFatalFailure()) break;
    }
    Application::Finalize();
    DrawLists::CheckEveryFrame(false);
    EXPECT_EQ(DrawLists::FramesDrawnWrong(), 0u)
        << "frames drawn only where they changed differ from drawing them whole";
    std::printf("%ld frames, the actor table held at most %d actors\n", totals.Frames,
                totals.MaxActors);
    for (const std::string& e : totals.Errors)
        ADD_FAILURE() << "error: " << e;
    EXPECT_GE(totals.Frames, total);
    for (int state :
         {StateMainMenu, StateStory, StateLoadGame, StateNewGame, StateInformation, StateInGame})
        EXPECT_TRUE(totals.States.count(state)) << "state " << state << " was never reached";
    for (int screen = 0; screen <= 5; ++screen)
        EXPECT_TRUE(totals.Screens.count(screen)) << "screen " << screen << " was never reached";
    EXPECT_LE(totals.MaxActors, MaxActors);
    EXPECT_GT(totals.MaxActors, 612) << "the constant fire never added a projectile";
}

} // namespace
