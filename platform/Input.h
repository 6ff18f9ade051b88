// The input state set, filled once a frame from keyboard, game controllers and mouse.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Types.h"

enum TDXInputState : uint8_t {
    isUp,
    isDown,
    isLeft,
    isRight,
    isButton1,
    isButton2,
    isButton9 = isButton1 + 8,
    isButton32 = isButton1 + 31
};

// The pointer's motion under a stick: the fractions of a pixel still to go and how long the
// stick has been held.
struct TPointerMotion {
    double RestX = 0;
    double RestY = 0;
    int HeldMs = 0;
};
// Full deflection crosses the 640-pixel screen in about a second; after half a second of
// holding, twice as fast.
inline constexpr double PointerPixelsPerMs = 0.64;
inline constexpr int PointerFastAfterMs = 500;
inline constexpr double PointerFastFactor = 2.0;
// The pointer at a stick deflection (x, y on -1000..1000, dead zone 50) after elapsedMs,
// kept on the 640 x 480 screen.
TPoint MovePointer(TPoint at, int x, int y, int elapsedMs, TPointerMotion& motion);

// What one poll gives the game until the next: the state set, the pointer, the left button.
struct TInputPoll {
    std::bitset<36> States;
    TPoint Pointer;
    bool LeftButton = false;
};

// Sees the result of every poll and may replace it: a recording keeps it, a replay puts the
// recorded one in its place.
class TInputPollTap {
public:
    virtual void Polled(TInputPoll& poll) = 0;

protected:
    ~TInputPollTap() = default;
};

class TDXInput {
public:
    // Keyboard by the fixed key assignment, controllers (dead zone 50 of a range of 1000,
    // hot-plug), and the mouse (movement since the last poll as directions, its buttons as
    // buttons).
    void Update();
    bool Has(TDXInputState state) const { return States.test(state); }
    std::bitset<36> States;

    // Menu screens: the controllers' left stick and D-pad also move the pointer, by FrameTime
    // milliseconds at each Update, and their A button is also the left mouse button.
    bool MenuPointer = false;
    uint16_t FrameTime = 10;
    TInputPollTap* PollTap = nullptr;

private:
    TPoint FLastMouse{};
    bool FHaveLastMouse = false;
    TPointerMotion FPointer;
};

// Held keys by virtual-key code, as the window's key events keep them; the runner sets them.
void SetKeyHeld(uint16_t virtualKey, bool held);
bool IsKeyHeld(uint16_t virtualKey);
// A simulated controller: the state is held as if a stick or button of a pad gave it.
void SimulateControllerState(TDXInputState state, bool held);
// Told at every poll whether a mission is shown (the menus' pointer is off): the browser page
// shows its touch pad only then.
void SetMissionHook(void (*hook)(bool inMission));

// Adds controller mappings in SDL's text format from a file in the settings folder, to those
// SDL knows; a missing file is no fault, an unreadable one is said on stderr. SDL is given the
// mappings of a pad when it is attached, in the file's order, so that the file's length costs
// no more than its reading.
bool AddControllerMappings(const std::string& fileName);
// A pad's GUID as SDL writes it, without the two fields SDL may leave out when it matches a
// mapping to a pad (the CRC of its name and its version): every mapping that SDL could match
// to the pad has the same key. Empty for text that is no GUID.
std::string ControllerMappingKey(std::string_view guid);

// A game controller of SDL's virtual joystick driver, for tests: plugged in and opened as a
// real pad would be. False when the driver is unavailable.
bool AttachVirtualController();
void DetachVirtualController();
// Axis values as SDL gives them, -32768..32767; the A button.
void SetVirtualControllerStick(int16_t x, int16_t y);
void SetVirtualControllerA(bool down);

// A controller axis (-32768..32767) on the range -1000..1000.
int AxisToRange(int16_t value);
// Direction states of a stick at (x, y) on that range, with the dead zone of 50.
void StickToStates(int x, int y, std::bitset<36>& states);
