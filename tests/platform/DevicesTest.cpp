#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/DrawList.h"
#include "platform/ErrorReport.h"
#include "platform/Form.h"
#include "platform/Input.h"
#include "platform/Mouse.h"
#include "platform/Sound.h"
#include "platform/SoundDevice.h"
#include "platform/Timer.h"
#include "platform/core/CodePage.h"
#include "platform/core/Errors.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ScratchDir.h"

namespace {

class THeadless : public ::testing::Environment {
public:
    void SetUp() override { Application::Initialize(true); }
    void TearDown() override { Application::Finalize(); }
};
// Registered while static objects are set up, before the tests run. The framework takes ownership
// of the object and deletes it, so it must not be deleted here.
const auto* const Headless = ::testing::AddGlobalTestEnvironment(new THeadless);

// Plain members with defaults let a test name just the field it bends, as in Wave({.Rate = 1}).
// Members must be named in the order declared here.
struct TWaveFormat {
    uint16_t Tag = 1; // PCM
    uint16_t Channels = 1;
    uint32_t Rate = 22050;
    uint16_t Bits = 16;
    uint32_t DataBytes = 64;
    uint32_t ClaimedDataBytes = 0; // 0: the true size
    uint8_t Fill = 0;
};

// A RIFF wave: its format chunk, then its data chunk of DataBytes bytes of Fill.
std::vector<uint8_t> Wave(const TWaveFormat& f = {}) {
    std::vector<uint8_t> w;
    // Byte by byte: GCC 12 wrongly sees an overflow in a ranged insert into the empty vector.
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<uint8_t>(t[i]));
    };
    // Writes the lowest byte first: 22050 is 0x5622 and comes out as 22 56 00 00 in four bytes.
    const auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            w.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36. It follows the true data size even when the data chunk
    // claims another.
    le(36 + f.DataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    le(16, 4);
    le(f.Tag, 2);
    le(f.Channels, 2);
    le(f.Rate, 4);
    // Bytes per second, by default 22050 * 1 * 16 / 8 = 44100; the next field is the size of one
    // sample across the channels, here 2.
    le(f.Rate * f.Channels * f.Bits / 8, 4);
    le(f.Channels * f.Bits / 8, 2);
    le(f.Bits, 2);
    tag("data");
    le(f.ClaimedDataBytes ? f.ClaimedDataBytes : f.DataBytes, 4);
    w.insert(w.end(), f.DataBytes, f.Fill);
    return w;
}

// Records what the application routes to it. A key is stored before it is acted on, so Escape and
// B show up in Keys although one closes the form and the other throws.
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

// Sends a press with no release, so the key stays held until the test lets go of it. SDL copies
// the event into its queue, so a local one is enough.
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
    // The sixth step lets go of the right button and taps the left one before pressing it again,
    // so the several changes between two polls must come out as left down, right up.
    const TStep steps[] = {
        {{}, false, false},
        {{{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT}},
         true,
         false},
        {{}, false, false},
        {{{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT}}, false, true},
        {{}, false, true},
        {{{SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT},
          {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT},
          {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT},
          {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT}},
         true,
         false},
        {{{SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT}}, false, false},
    };
    // Counts the steps whose events have been pushed. With step at 1 a tick checks steps[0] and
    // then pushes the events of steps[1]; the seven steps therefore take eight ticks.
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
        // Comes after the check, so that the last step is still looked at before the form closes.
        if (step == std::size(steps)) {
            form.Close();
            return;
        }
        for (const auto& [type, button] : steps[step].Events)
            PushMouseButton(type, button, 20, 30);
        ++step;
    };
    Application::Run(form, timer);
    // Shows that the run ended because the steps were used up and not earlier, which would have
    // skipped checks unnoticed.
    EXPECT_EQ(step, std::size(steps));
    EXPECT_EQ(GetCursorPos(), (TPoint{20, 30}));
    // The pointer and button state outlives this form, so it is put back for the tests that
    // follow.
    SimulateMouse({0, 0}, false);
}

// A pad's A button is the left button in the menus only, and a tap between two polls counts.
TEST(Application, AControllerTapOfAIsALeftClickInTheMenusOnly) {
    TKeyForm form;
    TDXTimer timer;
    timer.Interval = 1;
    timer.Enabled = true;
    TDXInput input;
    const auto pushA = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
        SDL_PushEvent(&e);
    };
    // The first poll sees a tap in a menu and reads down. The second has no new tap and must read
    // up, so the first did not linger. The third has a tap outside the menus and must ignore it.
    const bool menuPointer[] = {true, true, false}; // at each poll
    size_t step = 0;
    std::vector<bool> seen;
    timer.OnTimer = [&](int) {
        if (step > 0) {
            // Set before Update, so that this poll already goes by the new mode.
            input.MenuPointer = menuPointer[step - 1];
            input.Update();
            seen.push_back(IsLeftButtonDown());
        }
        if (step == std::size(menuPointer)) {
            form.Close();
            return;
        }
        // A tap before the first and the third poll; nothing before the second.
        if (step != 1) {
            pushA(SDL_CONTROLLERBUTTONDOWN);
            pushA(SDL_CONTROLLERBUTTONUP);
        }
        ++step;
    };
    Application::Run(form, timer);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
}

// The device index of the attached virtual pad, or -1.
int VirtualPadIndex() {
    // SDL gives a negative count on failure; the loop is then skipped and the result is -1.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickIsVirtual(i)) return i;
    return -1;
}

// A mapping file as large as the reader takes: SDL is given none of its 50,000 mappings until a
// pad they are for is attached; that pad is then mapped by its line (written as files write
// GUIDs, without the name's CRC), and a line for another platform is passed over.
TEST(Application, AMappingFileReachesSDLOnlyForTheAttachedPads) {
    // Attached here only to learn its GUID, then detached, because the file has to be read while
    // no pad is present.
    if (!AttachVirtualController()) GTEST_SKIP() << "no virtual joystick driver";
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(VirtualPadIndex()), guid, sizeof guid);
    DetachVirtualController();
    std::string padGuid = guid;
    // The CRC of the name fills the third and fourth bytes of the GUID, which are the hex digits 4
    // to 7 of the text.
    padGuid.replace(4, 4, "0000");

    TScratchDir dir;
    const std::string file = dir.File("gamecontrollerdb.txt");
    {
        // The inner block closes the stream, so the whole file is on disk before it is read.
        std::ofstream out(file);
        out << "# many pads\n";
        char line[128];
        for (int i = 0; i < 50000; ++i) {
            std::snprintf(
                line, sizeof line,
                "03000000%08x0000%08x00000000,Pad %d,a:b0,b:b1,leftx:a0,platform:Linux,\n", i,
                i * 7, i);
            out << line;
            if (i == 25000) out << padGuid << ",File Pad,a:b0,b:b1,leftx:a0,platform:Linux,\n";
        }
        // Has the same GUID as the line in the middle and comes last, so a reader that ignored the
        // platform and let the later line win would give the wrong name.
        out << padGuid << ",Windows Pad,a:b0,b:b1,platform:Windows,\n";
    }
    const int known = SDL_GameControllerNumMappings();
    ASSERT_TRUE(AddControllerMappings(file));
    // An unchanged count shows that reading the file alone handed SDL no new mapping.
    EXPECT_EQ(SDL_GameControllerNumMappings(), known);

    ASSERT_TRUE(AttachVirtualController());
    const char* name = SDL_GameControllerNameForIndex(VirtualPadIndex());
    EXPECT_STREQ(name ? name : "", "File Pad");
    DetachVirtualController();
}

TEST(Timer, FrameRateIsTheTickCountOfTheLastSecond) {
    TDXTimer timer;
    EXPECT_EQ(timer.FrameRate(), 0u);
    // 100 ticks, from 5000 to 5990. The tick at 6000 completes the second and already belongs to
    // the next one, so the rate becomes 100.
    for (uint64_t t = 0; t < 1000; t += 10)
        timer.Tick(5000 + t);
    EXPECT_EQ(timer.FrameRate(), 0u); // no whole second yet
    // 50 ticks, from 6000 to 6980; they count only once the tick at 7000 closes their second.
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
    // Changed while the display is finalized and taken through a second Initialize. The flip count
    // and the picture must survive this, hence two flips in total.
    draw.Options |= doFullScreen;
    draw.Initialize();
    draw.Flip();
    EXPECT_EQ(draw.FlipCount(), 2u);
    // Full red in a 16-bit 5-6-5 pixel is 31 << 11 = 0xF800. The surface is one pixel larger than
    // 640 x 480 each way, so (639, 479) is the last point of the picture and (640, 480) lies in
    // the extra edge.
    EXPECT_EQ(draw.Surface.Pixel(639, 479), 0xF800) << "the picture is kept";
    EXPECT_EQ(draw.Surface.Pixel(640, 480), 0) << "the edge beyond it is cleared";
}

// Without a window the display finds what each frame changed as it would for a window: from
// the frame's list where it knew, else by comparing with the picture it kept. A frame whose list
// knew its changes makes that picture out of date: the frame after it, found by comparing, must
// not be compared with the one before (the window would keep the rectangle that came and went).
// The surface is never read here: a read makes the list's next frame one found by comparing.
TEST(Display, HeadlessEveryChangedPixelIsInWhatAWindowWouldBeGiven) {
    TDXDraw draw(nullptr, 64, 48);
    draw.Initialize();
    const TRect square = Bounds(8, 8, 16, 16), dot = Bounds(60, 40, 1, 1);
    // A square in one frame of four, a pixel written straight into the surface in the next.
    const auto hasSquare = [](int frame) { return frame % 4 == 1; };
    const auto hasDot = [](int frame) { return frame % 4 == 2; };
    const auto covered = [&](const TRect& area) {
        const std::vector<TRect>& given = draw.LastPresented();
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (std::none_of(given.begin(), given.end(), [&](const TRect& r) {
                        return PtInRect(r, TPoint{x, y});
                    }))
                    return false;
        return true;
    };
    for (int frame = 0; frame < 16; ++frame) {
        draw.Surface.Fill(RGB(0, 0, 80));
        if (hasSquare(frame)) draw.Surface.FillRect(square, RGB(200, 0, 0));
        if (hasDot(frame)) draw.Surface.SetPixel(dot.Left, dot.Top, 0xFFFF);
        draw.Flip();
        if (frame == 0) continue;
        if (hasSquare(frame) != hasSquare(frame - 1)) {
            EXPECT_TRUE(covered(square)) << "frame " << frame << ": the square changed unseen";
        }
        if (hasDot(frame) != hasDot(frame - 1)) {
            EXPECT_TRUE(covered(dot)) << "frame " << frame << ": the pixel changed unseen";
        }
    }
}

TEST(Application, RunTicksReportsRepeatedErrorsOnceAndRoutesKeys) {
    // Throws away reports left by earlier tests, since the list is compared as a whole below.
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
        // Ticks 1 to 3 fail alike and give one report. Tick 4 succeeds, so the same message at
        // tick 5 counts as new and is reported again; with "bad key" from the form that makes
        // three.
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
    // At least six, as the timer may tick again before the Escape key pushed in the sixth tick has
    // closed the form.
    EXPECT_GE(ticks, 6);
    EXPECT_EQ(TakeReportedErrors(),
              (std::vector<std::string>{"Cannot open file data/com.dgr",
                                        "Cannot open file data/com.dgr", "bad key"}));
    ASSERT_EQ(form.Keys.size(), 3u);
    EXPECT_EQ(form.Keys[0], (std::pair<uint16_t, TShiftState>{13, ssAlt}));
    // SDL names the key by its lower-case letter, but the form gets the upper-case code. The
    // exception thrown for it must not keep Escape from arriving next.
    EXPECT_EQ(form.Keys[1].first, 'B');
    EXPECT_EQ(form.Keys[2].first, 27);
    // The character outside the code page is dropped with no '?' in its place, and the x after it
    // still arrives.
    EXPECT_EQ(form.Typed, "\x9Ax");
    // The keys went down without their release: let go of them for the tests that follow.
    for (const uint16_t key : {uint16_t{13}, uint16_t{'B'}, uint16_t{27}})
        SetKeyHeld(key, false);
    SetSleepEnabled(false);
    Sleep(100000); // returns at once for the runner
    // The switch is shared by the whole program, so it is turned back on for later tests.
    SetSleepEnabled(true);
    EXPECT_EQ(Application::ExeDir().back(), '/');
}

// Typed text arrives in the edition's code page: a Russian keyboard's letters are the Cyrillic
// page's bytes, and a Czech letter that page lacks is dropped.
TEST(Application, TypedLettersArriveInTheEditionsCodePage) {
    UseTextCodePage(*FindCodePage(1251));
    TKeyForm form;
    TDXTimer timer;
    timer.Interval = 1;
    timer.Enabled = true;
    bool typed = false;
    timer.OnTimer = [&](int) {
        if (typed) return;
        typed = true;
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::strcpy(text.text.text, "Жё\xC4\x8D"
                                    "ї"); // Ж, ё, č, ї
        SDL_PushEvent(&text);
        PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    };
    Application::Run(form, timer);
    UseTextCodePage(CentralEuropeanCodePage());
    SetKeyHeld(27, false);
    EXPECT_EQ(form.Typed, "\xC6\xB8\xBF");
}

TEST(Application, MouseEventsGiveThePointerPositionAndEachButtonItsOwnState) {
    struct TMouseForm : TDXForm {
        TMouseForm() : TDXForm("Game", 640, 488, 0) {}
    } form;
    // Motion and button events keep their coordinates in different members of the SDL union, so
    // the type decides which ones are filled in.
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
        // The first tick has no pushed events behind it. Ticks 1 to 5 record one entry each, which
        // gives the five expected rows.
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
    const std::vector<TPoint> wantPositions = {
        {200, 150}, {200, 150}, {310, 40}, {310, 40}, {310, 40}};
    EXPECT_EQ(positions, wantPositions);
    // The second column is the right button and the third the middle one, while SDL numbers the
    // middle button 2 and the right one 3; passing SDL's numbers straight through would swap these
    // columns.
    const std::vector<std::array<bool, 3>> wantButtons = {{false, false, false},
                                                          {false, true, false},
                                                          {false, false, true},
                                                          {true, false, false},
                                                          {false, false, false}};
    EXPECT_EQ(buttons, wantButtons);
}

TEST(Sound, ListRoundTripAndSilentPlay) {
    TScratchDir dir;
    const std::string file = dir.File("com.dsn");
    WriteSoundFile(file, {{"klik", Wave({.Fill = 1})},
                          {"V\xFD"
                           "buch",
                           Wave({.Channels = 2, .Rate = 8000, .Bits = 8, .Fill = 2})}});
    TDXSound sound;
    sound.Initialize(); // headless: a device that plays nothing, so the sounds are decoded
    EXPECT_TRUE(sound.Initialized());
    TDXWaveList list(&sound);
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 2);
    // The name differs from the stored one in case, also in its accented letter: 0xDD is the
    // capital of 0xFD. The lookup must fold case by the code page, not just by ASCII.
    TWaveItem& boom = list.Find("v\xDD"
                                "BUCH");
    EXPECT_EQ(&boom, &list.Items(1));
    boom.Play();
    boom.Play(true);
    EXPECT_EQ(boom.PlayCount(), 2);

    EXPECT_EQ(ErrorOf([&] { list.Find("ticho"); }), "Wave 'ticho' not found");
    EXPECT_EQ(ErrorOf([&] { list.Items(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { list.LoadFromFile(dir.File("none.dsn")); }),
              "Cannot open file " + dir.File("none.dsn"));
    EXPECT_TRUE(ReadSoundStream({'D', 'S', 'N', '1', 0, 0, 0, 0}).empty());
    // One sound named "a" of 12 bytes, the bytes themselves missing.
    const std::vector<uint8_t> good = {'D', 'S', 'N', '1', 1, 0, 0, 0, 1, 'a', 12, 0, 0, 0};
    std::vector<uint8_t> notWave = good;
    notWave.insert(notWave.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    EXPECT_EQ(ErrorOf([&] { ReadSoundStream(notWave); }), SInvalidImage);
    EXPECT_EQ(ErrorOf([&] { ReadSoundStream(good); }), SReadError);
    EXPECT_EQ(ErrorOf([&] { ReadSoundStream({'W', 'A', 'V', 'E', 0, 0, 0, 0}); }), SInvalidImage);
    EXPECT_EQ(list.Count(), 2); // failed loads keep the list
}

// A silent game holds no device: it opens for a sound and closes once all has been silent for a
// while, and opens again for the next sound.
TEST(Sound, DeviceOpenOnlyAroundSounds) {
    const auto closesSoon = [] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (SoundDevice::DeviceOpen() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !SoundDevice::DeviceOpen();
    };
    TDXSound sound;
    sound.Initialize();
    TWaveItem click(&sound, {"klik", Wave({.DataBytes = 4410})});
    EXPECT_FALSE(SoundDevice::DeviceOpen());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click.Play(true);
        EXPECT_TRUE(SoundDevice::DeviceOpen());
        EXPECT_TRUE(closesSoon());
    }
    click.Play();
    sound.Finalize();
    EXPECT_FALSE(SoundDevice::DeviceOpen());
    EXPECT_EQ(click.PlayCount(), 3);
}

// Waves the mixer would have converted past its buffers, or allocated gigabytes for, are
// refused by name when the list is loaded; the unusual ones it handles load, decode and play.
TEST(Sound, WavesAreCheckedBeforeTheMixerSeesThem) {
    TScratchDir dir;
    const std::string file = dir.File("ig.dsn");
    // Cuts out the chunk's 8-byte header, and for the format chunk its 16-byte body too. A data
    // chunk must therefore be empty, or its bytes would be left behind. The RIFF size is not
    // adjusted.
    const auto without = [](std::vector<uint8_t> wave, const char* chunk) {
        const auto at = std::search(wave.begin(), wave.end(), chunk, chunk + 4);
        wave.erase(at, at + 8 + (chunk[0] == 'f' ? 16 : 0));
        return wave;
    };
    std::vector<uint8_t> dataFirst = without(Wave(), "fmt ");
    {
        const std::vector<uint8_t> w = Wave();
        // Bytes 12 to 35 are the whole format chunk: 8 of header and 16 of body.
        dataFirst.insert(dataFirst.end(), w.begin() + 12, w.begin() + 36); // fmt after the data
    }
    std::vector<uint8_t> badBlock = Wave();
    // Offset 32 holds the low byte of the block size, 2 for 16-bit mono; 3 contradicts the
    // channels and bits.
    badBlock[32] = 3;
    std::vector<uint8_t> shortFormat = Wave();
    // The body of the format chunk starts at offset 20, so only 10 of its 16 bytes remain.
    shortFormat.resize(30);
    struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Problem;
    } const refused[] = {
        {"1 Hz, 8 bits", Wave({.Rate = 1, .Bits = 8, .DataBytes = 6043}), "not 8000 to 48000 Hz"},
        {"96000 Hz", Wave({.Rate = 96000}), "not 8000 to 48000 Hz"},
        {"data of 0xFFFFFF00 bytes", Wave({.ClaimedDataBytes = 0xFFFFFF00}),
         "the data chunk runs past the end of the sound"},
        {"data one byte past the end", Wave({.ClaimedDataBytes = 65}),
         "the data chunk runs past the end of the sound"},
        {"IEEE floats", Wave({.Tag = 3, .Bits = 16}), "not PCM"},
        {"extensible", Wave({.Tag = 0xFFFE}), "not PCM"},
        {"no channels", Wave({.Channels = 0}), "not 1 or 2 channels"},
        {"six channels", Wave({.Channels = 6}), "not 1 or 2 channels"},
        {"24 bits", Wave({.Bits = 24}), "not 8 or 16 bits"},
        {"a block size that lies", badBlock, "a block size that does not fit"},
        {"no format chunk", without(Wave(), "fmt "), "no format chunk before the data"},
        {"the data before the format", dataFirst, "no format chunk before the data"},
        {"no data chunk", without(Wave({.DataBytes = 0}), "data"), "no data chunk"},
        {"a format chunk cut short", shortFormat, "the format chunk is cut short"},
    };
    for (const auto& c : refused) {
        // A good sound comes first, so the message has to name the second one and not simply the
        // first in the file.
        WriteSoundFile(file, {{"klik", Wave()}, {"BuySell", c.Bytes}});
        // With no sound device behind the list, a refusal can only come from loading, not from
        // playing.
        TDXWaveList list(nullptr);
        try {
            list.LoadFromFile(file);
            // Without this a wave that loads would pass unnoticed, as the message is compared only
            // in the handler.
            ADD_FAILURE() << c.What << ": loaded";
        } catch (const EGameError& e) {
            EXPECT_EQ(e.what(), std::string("Wave 'BuySell' cannot be played: ") + c.Problem)
                << c.What;
        }
    }

    // The edges of what is taken, each decoded by the mixer on its first play.
    TDXSound sound;
    sound.Initialize();
    ASSERT_TRUE(sound.Initialized());
    // The odd one has 7 bytes in blocks of 2, so its last block is half there; the empty one has
    // no samples at all. Both must still load and play.
    WriteSoundFile(file, {{"low", Wave({.Rate = 8000, .Bits = 8, .DataBytes = 1})},
                          {"high", Wave({.Channels = 2, .Rate = 48000, .DataBytes = 4096})},
                          {"odd", Wave({.Channels = 2, .Rate = 11025, .Bits = 8, .DataBytes = 7})},
                          {"empty", Wave({.DataBytes = 0})}});
    TDXWaveList list(&sound);
    list.LoadFromFile(file);
    for (int i = 0; i < list.Count(); ++i) {
        list.Items(i).Play();
        EXPECT_EQ(list.Items(i).PlayCount(), 1);
    }
}
