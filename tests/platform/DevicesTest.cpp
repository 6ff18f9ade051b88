#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstring>

#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/ErrorReport.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/Input.h"
#include "platform/Mouse.h"
#include "platform/Sound.h"
#include "platform/Timer.h"
#include "tests/support/ScratchDir.h"

namespace {

class THeadless : public ::testing::Environment {
public:
    void SetUp() override { Application::Initialize(true); }
    void TearDown() override { Application::Finalize(); }
};
const auto* const Headless = ::testing::AddGlobalTestEnvironment(new THeadless);

std::vector<uint8_t> Wave(uint8_t fill) {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    w.insert(w.end(), 8, fill);
    return w;
}

struct TKeyForm : TDXForm {
    TKeyForm() : TDXForm("Game", 640, 488, 0) {}
    std::vector<std::pair<uint16_t, TShiftState>> Keys;
    std::string Typed;
    void FormKeyDown(uint16_t& key, TShiftState shift) override {
        Keys.emplace_back(key, shift);
        if (key == 27) Close();
        if (key == 'B') throw EGameError("bad key");
    }
    void FormKeyPress(char key) override { Typed += key; }
};

void PushKey(SDL_Keycode key, SDL_Scancode scan, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void PushMouseButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

} // namespace

// A press and its release between two ticks, as a tap or a synthetic click gives them, must
// read as one tick with the button down; one held across ticks reads down until released.
TEST(Application, MouseButtonsPressedBetweenTwoPollsAreSeenOnce) {
    TKeyForm form;
    TDXTimer timer;
    timer.Interval = 1;
    timer.Enabled = true;
    TDXInput input;
    struct TStep {
        std::vector<std::pair<Uint32, Uint8>> Events; // pushed before the tick's poll
        bool Left, Right;
    };
    const TStep steps[] = {
        {{}, false, false},
        {{{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT}}, true, false},
        {{}, false, false},
        {{{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT}}, false, true},
        {{}, false, true},
        {{{SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT},
          {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT},
          {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT},
          {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT}},
         true, false},
        {{{SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT}}, false, false},
    };
    size_t step = 0;
    timer.OnTimer = [&](int) {
        // The events pushed at the end of the last tick have been dispatched by now.
        if (step > 0) {
            input.Update();
            const TStep& s = steps[step - 1];
            EXPECT_EQ(IsLeftButtonDown(), s.Left) << "step " << step - 1;
            EXPECT_EQ(input.Has(isButton1), s.Left) << "step " << step - 1;
            EXPECT_EQ(input.Has(isButton2), s.Right) << "step " << step - 1;
        }
        if (step == std::size(steps)) {
            form.Close();
            return;
        }
        for (const auto& [type, button] : steps[step].Events)
            PushMouseButton(type, button, 20, 30);
        ++step;
    };
    Application::Run(form, timer);
    EXPECT_EQ(step, std::size(steps));
    EXPECT_EQ(GetCursorPos(), (TPoint{20, 30}));
    SimulateMouse({0, 0}, false);
}

TEST(Timer, FrameRateIsTheTickCountOfTheLastSecond) {
    TDXTimer timer;
    EXPECT_EQ(timer.FrameRate(), 0u);
    for (uint64_t t = 0; t < 1000; t += 10)
        timer.Tick(5000 + t);
    EXPECT_EQ(timer.FrameRate(), 0u); // no whole second yet
    for (uint64_t t = 1000; t < 2000; t += 20)
        timer.Tick(5000 + t);
    EXPECT_EQ(timer.FrameRate(), 100u);
    timer.Tick(7000);
    EXPECT_EQ(timer.FrameRate(), 50u);
    timer.Tick(20000); // after a pause the last measured rate stays until a new second is done
    EXPECT_EQ(timer.FrameRate(), 50u);
    timer.FixFrameRate(40);
    EXPECT_EQ(timer.FrameRate(), 40u);
}

TEST(Display, HeadlessDrawsAndCountsFlips) {
    TDXDraw draw(nullptr, 641, 481);
    EXPECT_FALSE(draw.CanDraw());
    draw.Initialize();
    EXPECT_TRUE(draw.CanDraw());
    EXPECT_EQ(draw.Surface.Width(), 641);
    draw.Surface.Fill(RGB(255, 0, 0));
    draw.Flip();
    draw.Finalize();
    EXPECT_FALSE(draw.CanDraw());
    draw.Options |= doFullScreen;
    draw.Initialize();
    draw.Flip();
    EXPECT_EQ(draw.FlipCount(), 2u);
    EXPECT_EQ(draw.Surface.Pixel(640, 480), 0xF800);
}

TEST(Application, RunTicksReportsRepeatedErrorsOnceAndRoutesKeys) {
    TakeReportedErrors();
    TKeyForm form;
    EXPECT_EQ(form.Handle(), nullptr);
    EXPECT_TRUE(form.Focused());
    TDXTimer timer;
    timer.Interval = 1;
    timer.Enabled = true;
    int ticks = 0;
    timer.OnTimer = [&](int) {
        ++ticks;
        if (ticks <= 3 || ticks == 5) throw EGameError("Cannot open file data/com.dgr");
        if (ticks == 6) {
            PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
            PushKey(SDLK_b, SDL_SCANCODE_B, KMOD_NONE);
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            std::strcpy(text.text.text, "\xC5\xA1\xE4\xB8\x80x"); // š, a character cp1250 lacks, x
            SDL_PushEvent(&text);
            PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
        }
    };
    Application::Run(form, timer);
    EXPECT_TRUE(form.Closed());
    EXPECT_GE(ticks, 6);
    EXPECT_EQ(TakeReportedErrors(),
              (std::vector<std::string>{"Cannot open file data/com.dgr",
                                        "Cannot open file data/com.dgr", "bad key"}));
    ASSERT_EQ(form.Keys.size(), 3u);
    EXPECT_EQ(form.Keys[0], (std::pair<uint16_t, TShiftState>{13, ssAlt}));
    EXPECT_EQ(form.Keys[1].first, 'B');
    EXPECT_EQ(form.Keys[2].first, 27);
    EXPECT_EQ(form.Typed, "\x9Ax");
    SetSleepEnabled(false);
    Sleep(100000); // returns at once for the runner
    SetSleepEnabled(true);
    EXPECT_EQ(Application::ExeDir().back(), '/');
}

TEST(Application, MouseEventsGiveThePointerPositionAndEachButtonItsOwnState) {
    struct TMouseForm : TDXForm {
        TMouseForm() : TDXForm("Game", 640, 488, 0) {}
    } form;
    auto push = [](Uint32 type, int x, int y, int xrel, int yrel, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.xrel = xrel, e.motion.yrel = yrel;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    };
    TDXInput input;
    std::vector<TPoint> positions;
    std::vector<std::array<bool, 3>> buttons; // the first three buttons after each step
    TDXTimer timer;
    timer.Interval = 1;
    timer.Enabled = true;
    int ticks = 0;
    timer.OnTimer = [&](int) {
        input.Update();
        if (ticks > 0) {
            positions.push_back(GetCursorPos());
            std::array<bool, 3> held{};
            for (int b = 0; b < 3; ++b)
                held[b] = input.Has(static_cast<TDXInputState>(isButton1 + b));
            buttons.push_back(held);
        }
        switch (ticks++) {
        case 0: // a jump far from where the relative motion would lead
            push(SDL_MOUSEMOTION, 200, 150, -7, 3, 0);
            break;
        case 1:
            push(SDL_MOUSEBUTTONDOWN, 200, 150, 0, 0, SDL_BUTTON_RIGHT);
            break;
        case 2:
            push(SDL_MOUSEBUTTONUP, 200, 150, 0, 0, SDL_BUTTON_RIGHT);
            push(SDL_MOUSEMOTION, 310, 40, 0, 0, 0);
            push(SDL_MOUSEBUTTONDOWN, 310, 40, 0, 0, SDL_BUTTON_MIDDLE);
            break;
        case 3:
            push(SDL_MOUSEBUTTONUP, 310, 40, 0, 0, SDL_BUTTON_MIDDLE);
            push(SDL_MOUSEBUTTONDOWN, 310, 40, 0, 0, SDL_BUTTON_LEFT);
            break;
        case 4:
            push(SDL_MOUSEBUTTONUP, 310, 40, 0, 0, SDL_BUTTON_LEFT);
            break;
        default:
            form.Close();
        }
    };
    Application::Run(form, timer);
    const std::vector<TPoint> wantPositions = {{200, 150}, {200, 150}, {310, 40}, {310, 40}, {310, 40}};
    EXPECT_EQ(positions, wantPositions);
    const std::vector<std::array<bool, 3>> wantButtons = {
        {false, false, false}, {false, true, false}, {false, false, true},
        {true, false, false},  {false, false, false}};
    EXPECT_EQ(buttons, wantButtons);
}

TEST(Sound, ListRoundTripAndSilentPlay) {
    TScratchDir dir;
    const std::string file = dir.File("com.dsn");
    WriteSoundFile(file, {{"klik", Wave(1)},
                          {"V\xFD"
                           "buch",
                           Wave(2)}});
    TDXSound sound;
    sound.Initialize(); // headless: no device, no error
    EXPECT_FALSE(sound.Initialized());
    TDXWaveList list(&sound);
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 2);
    TWaveItem& boom = list.Find("v\xDD"
                                "BUCH");
    EXPECT_EQ(&boom, &list.Items(1));
    boom.Play();
    boom.Play(true);
    EXPECT_EQ(boom.PlayCount(), 2);

    auto error = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const EGameError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(error([&] { list.Find("ticho"); }), "Wave 'ticho' not found");
    EXPECT_EQ(error([&] { list.Items(2); }), "List index out of bounds (2)");
    EXPECT_EQ(error([&] { list.LoadFromFile(dir.File("none.dsn")); }),
              "Cannot open file " + dir.File("none.dsn"));
    EXPECT_TRUE(ReadSoundStream({'D', 'S', 'N', '1', 0, 0, 0, 0}).empty());
    // One sound named "a" of 12 bytes, the bytes themselves missing.
    const std::vector<uint8_t> good = {'D', 'S', 'N', '1', 1, 0, 0, 0, 1, 'a', 12, 0, 0, 0};
    std::vector<uint8_t> notWave = good;
    notWave.insert(notWave.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    EXPECT_EQ(error([&] { ReadSoundStream(notWave); }), SInvalidImage);
    EXPECT_EQ(error([&] { ReadSoundStream(good); }), SReadError);
    EXPECT_EQ(error([&] { ReadSoundStream({'W', 'A', 'V', 'E', 0, 0, 0, 0}); }), SInvalidImage);
    EXPECT_EQ(list.Count(), 2); // failed loads keep the list
}
