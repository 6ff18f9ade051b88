/*
 * Checks the path from raw input to game states: key codes and key names become virtual-key codes,
 * while held keys, stick deflections and mouse moves become bits in a set of 36 states. The tests
 * set input through free functions such as SetKeyHeld and SimulateMouse, call Update on a TDXInput
 * and then look at its States. That simulated input lives outside the TDXInput, so the fixture
 * clears it after each test. Pointer motion and controller mapping keys are checked by direct
 * calls.
 */
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/KeyMap.h"
#include "platform/Keys.h"
#include "platform/Mouse.h"

namespace {

// Leaves no held key, simulated state or mouse button behind for the next test.
class Input : public ::testing::Test {
protected:
    void TearDown() override {
        for (int k = 0; k < 256; ++k)
            SetKeyHeld(static_cast<uint16_t>(k), false);
        // The bound matches the 36 bits that StickToStates fills below.
        for (int s = 0; s < 36; ++s)
            SimulateControllerState(static_cast<TDXInputState>(s), false);
        SimulateMouse({0, 0}, false);
    }
};

} // namespace

TEST_F(Input, KeysOfTheWindowGiveVirtualKeyCodes) {
    // Letters go by the key code, not the position: SDLK_z on the scan code of Y, as on a Czech or
    // German keyboard, still gives 90. A digit-row key whose code is no digit goes by its scan
    // code instead.
    struct {
        SDL_Keycode Key;
        SDL_Scancode Scan;
        uint16_t Want;
    } const cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Y, 90},
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F2, SDL_SCANCODE_F2, 113},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 104},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {SDLK_RALT, SDL_SCANCODE_RALT, 18},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},
        // The Czech digit row: ě on the key of 2 is still 50.
        {0x11B, SDL_SCANCODE_2, 50},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.Key, c.Scan), c.Want) << c.Key;
}

TEST_F(Input, KeyNamesForTheRunner) {
    // Case does not matter ("down", "z"). A result of 0 means no key, which is also what numbers
    // outside the function keys, such as F0 and F99, give.
    struct {
        const char* Name;
        uint16_t Want;
    } const cases[] = {{"Escape", 27},   {"Enter", 13}, {"Left", 37},   {"down", 40},
                       {"F2", 113},      {"F12", 123},  {"A", 65},      {"z", 90},
                       {"5", 53},        {"Space", 32}, {"Delete", 46}, {"Backspace", 8},
                       {"Numpad8", 104}, {"F0", 0},     {"F99", 0},     {"Nonsense", 0},
                       {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromName(c.Name), c.Want) << c.Name;
}

TEST_F(Input, KeyboardAssignment) {
    struct {
        uint16_t Key;
        TDXInputState State;
    } const cases[] = {
        {'K', isUp},          {VK_UP, isUp},         {VK_NUMPAD8, isUp},  {'J', isDown},
        {VK_DOWN, isDown},    {VK_NUMPAD2, isDown},  {'H', isLeft},       {VK_LEFT, isLeft},
        {VK_NUMPAD4, isLeft}, {'L', isRight},        {VK_RIGHT, isRight}, {VK_NUMPAD6, isRight},
        {'Z', isButton1},     {VK_SPACE, isButton1}, {'X', isButton2},    {VK_RETURN, isButton2},
        {VK_F2, isButton9}};
    TDXInput input;
    for (const auto& c : cases) {
        SetKeyHeld(c.Key, true);
        input.Update();
        EXPECT_TRUE(input.Has(c.State)) << c.Key;
        // Exactly one state per key: a key that also set a second one would pass the check above
        // but not this one.
        EXPECT_EQ(input.States.count(), 1u) << c.Key;
        // Without the release, 'J' would be polled with VK_NUMPAD8 still held, giving isUp and
        // isDown together and a count of 2.
        SetKeyHeld(c.Key, false);
    }
    // An unassigned key gives no state, and the empty set also shows that the F2 released last is
    // gone.
    SetKeyHeld('Q', true);
    input.Update();
    EXPECT_TRUE(input.States.none());
}

TEST_F(Input, ControllerSticksHaveADeadZoneOf50) {
    // The raw axis has one more step below zero than above it, yet both ends must reach a full
    // 1000.
    EXPECT_EQ(AxisToRange(32767), 1000);
    EXPECT_EQ(AxisToRange(-32768), -1000);
    EXPECT_EQ(AxisToRange(0), 0);
    // A deflection of exactly 50 is still at rest and 51 counts. Y grows downwards, so -51 is up,
    // and both axes can count at once.
    struct {
        int X, Y;
        std::vector<TDXInputState> Want;
    } const cases[] = {
        {0, 0, {}},       {50, -50, {}},       {51, 0, {isRight}},           {-51, 0, {isLeft}},
        {0, -51, {isUp}}, {0, 1000, {isDown}}, {-700, 700, {isLeft, isDown}}};
    for (const auto& c : cases) {
        std::bitset<36> states;
        StickToStates(c.X, c.Y, states);
        std::bitset<36> want;
        for (TDXInputState s : c.Want)
            want.set(s);
        EXPECT_EQ(states, want) << c.X << "," << c.Y;
    }
    TDXInput input;
    SimulateControllerState(isButton32, true);
    input.Update();
    EXPECT_TRUE(input.Has(isButton32));
}

TEST_F(Input, MouseMovementSinceTheLastPollAndButtons) {
    TDXInput input;
    SimulateMouse({100, 100}, false);
    input.Update();
    EXPECT_TRUE(input.States.none()); // nothing to compare with yet
    // From (100, 100) to (90, 120) is -10 across and +20 down, hence left and down.
    SimulateMouse({90, 120}, false);
    input.Update();
    EXPECT_TRUE(input.Has(isLeft));
    EXPECT_TRUE(input.Has(isDown));
    EXPECT_EQ(input.States.count(), 2u);
    // The position is unchanged, so the directions of the last poll must be gone and only the
    // button remains.
    SimulateMouse({90, 120}, true);
    input.Update();
    EXPECT_TRUE(input.Has(isButton1));
    EXPECT_EQ(input.States.count(), 1u);
    EXPECT_EQ(GetCursorPos(), (TPoint{90, 120}));
    EXPECT_TRUE(IsLeftButtonDown());
}

// Full deflection crosses the screen in about a second, twice as fast after half a second;
// the dead zone stops it, the screen's edges hold it.
TEST_F(Input, TheMenuPointerFollowsTheStick) {
    // Full deflection moves 640 pixels a second at first: 50 frames of 10 ms give 320. Another
    // half second at double speed would add 640, so the second case stops at the edge, 639. A
    // deflection of -500 runs at half speed, 160 pixels in half a second, from 400 up to 240.
    struct {
        const char* Name;
        TPoint From;
        int X, Y, Ms, Frames;
        TPoint Want;
    } const cases[] = {
        {"right for half a second", {0, 240}, 1000, 0, 10, 50, {320, 240}},
        {"a second: faster in the second half", {0, 0}, 1000, 0, 10, 100, {639, 0}},
        {"up, slower at half deflection", {100, 400}, 0, -500, 10, 50, {100, 240}},
        {"within the dead zone", {100, 100}, 50, -50, 10, 50, {100, 100}},
        {"diagonal into the corner", {600, 20}, 1000, -1000, 10, 20, {639, 0}},
        {"small steps add up", {0, 0}, 100, 0, 1, 300, {19, 0}},
        {"no time, no motion", {5, 5}, 1000, 1000, 0, 10, {5, 5}},
    };
    for (const auto& c : cases) {
        // Carries the hold time and the fractions of a pixel from frame to frame, so each case
        // needs its own. In "small steps add up" a 1 ms frame moves just 0.064 pixels; 300 of them
        // make 19.2, shown as 19.
        TPointerMotion motion;
        TPoint at = c.From;
        for (int i = 0; i < c.Frames; ++i)
            at = MovePointer(at, c.X, c.Y, c.Ms, motion);
        EXPECT_EQ(at, c.Want) << c.Name;
    }
    // Let go, the hold starts afresh: slow again.
    TPointerMotion motion;
    TPoint at{0, 0};
    // 600 ms of holding, long enough to be in the fast phase.
    for (int i = 0; i < 60; ++i)
        at = MovePointer(at, 1000, 0, 10, motion);
    at = MovePointer(at, 0, 0, 10, motion);
    const TPoint before = at;
    at = MovePointer(at, 1000, 0, 10, motion);
    // One slow frame is 640 * 0.010 = 6.4 pixels, so 6; at the fast rate it would be about 12.
    EXPECT_EQ(at.X - before.X, 6);
}

// A mapping file names a pad as SDL would match it: the same key for the GUIDs that differ only
// in the CRC of the name or in the version, another for another bus, vendor or product, none for
// text that is no GUID.
TEST(ControllerMappings, TheKeyLeavesOutTheNamesCrcAndTheVersion) {
    // In the 32 hex digits, digits 5 to 8 hold the CRC and 25 to 28 the version (1401 here); the
    // key has zeros in both places and keeps the rest.
    const std::string pad = ControllerMappingKey("030000005e0400008e02000014010000");
    EXPECT_EQ(pad, "030000005e0400008e02000000000000");
    const struct {
        const char* Guid;
        bool SamePad;
    } cases[] = {
        {"03001a2b5e0400008e02000014010000", true},  // a name's CRC
        {"030000005e0400008e02000001000000", true},  // another version
        {"030000005E0400008E02000014010000", true},  // capitals
        {"050000005e0400008e02000014010000", false}, // another bus
        {"030000006d0400008e02000014010000", false}, // another vendor
        {"030000005e0400008f02000014010000", false}, // another product
        {"030000005e0400008e020000140100ff", false}, // the driver's own bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControllerMappingKey(c.Guid) == pad, c.SamePad) << c.Guid;
    // Empty, one digit short, one character too long, and the right length with characters that
    // are not hex digits.
    for (const char* notGuid :
         {"", "030000005e0400008e0200001401000", "030000005e0400008e02000014010000x",
          "xyz000005e0400008e02000014010000"})
        EXPECT_EQ(ControllerMappingKey(notGuid), "") << notGuid;
}
