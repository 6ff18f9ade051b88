// The input state set, filled once a frame from keyboard, game controllers and mouse.
#pragma once
#include <bitset>
#include <cstdint>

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

class TDXInput {
public:
    // Keyboard by the fixed key assignment, controllers (dead zone 50 of a range of 1000,
    // hot-plug), and the mouse (movement since the last poll as directions, its buttons as
    // buttons).
    void Update();
    bool Has(TDXInputState state) const { return States.test(state); }
    std::bitset<36> States;

private:
    TPoint FLastMouse{};
    bool FHaveLastMouse = false;
};

// Held keys by virtual-key code, as the window's key events keep them; the runner sets them.
void SetKeyHeld(uint16_t virtualKey, bool held);
bool IsKeyHeld(uint16_t virtualKey);
// A simulated controller: the state is held as if a stick or button of a pad gave it.
void SimulateControllerState(TDXInputState state, bool held);

// A controller axis (-32768..32767) on the range -1000..1000.
int AxisToRange(int16_t value);
// Direction states of a stick at (x, y) on that range, with the dead zone of 50.
void StickToStates(int x, int y, std::bitset<36>& states);
