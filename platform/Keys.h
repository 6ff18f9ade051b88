// Virtual-key codes and modifier sets as the game's key handlers expect them.
#pragma once
#include <cstdint>
#include <string_view>

using TShiftState = uint8_t;
// Each modifier is a bit of its own, so they combine by OR: Shift with Ctrl is 5.
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;

// The values are the Windows virtual-key codes. They index the 256 held-key bits, so a new code
// must stay below 256.
inline constexpr uint16_t VK_LBUTTON = 1;
inline constexpr uint16_t VK_BACK = 8;
inline constexpr uint16_t VK_TAB = 9;
inline constexpr uint16_t VK_RETURN = 13;
inline constexpr uint16_t VK_SHIFT = 16;
inline constexpr uint16_t VK_CONTROL = 17;
// The Alt key; left and right share this code.
inline constexpr uint16_t VK_MENU = 18;
inline constexpr uint16_t VK_CAPITAL = 20;
inline constexpr uint16_t VK_ESCAPE = 27;
inline constexpr uint16_t VK_SPACE = 32;
// Page Up, with Page Down as the next code.
inline constexpr uint16_t VK_PRIOR = 33;
inline constexpr uint16_t VK_NEXT = 34;
inline constexpr uint16_t VK_END = 35;
inline constexpr uint16_t VK_HOME = 36;
inline constexpr uint16_t VK_LEFT = 37;
inline constexpr uint16_t VK_UP = 38;
inline constexpr uint16_t VK_RIGHT = 39;
inline constexpr uint16_t VK_DOWN = 40;
inline constexpr uint16_t VK_INSERT = 45;
inline constexpr uint16_t VK_DELETE = 46;
// The ten numpad digits follow one another, 96 to 105, so digit n is VK_NUMPAD0 + n.
inline constexpr uint16_t VK_NUMPAD0 = 96;
inline constexpr uint16_t VK_NUMPAD2 = 98;
inline constexpr uint16_t VK_NUMPAD4 = 100;
inline constexpr uint16_t VK_NUMPAD6 = 102;
inline constexpr uint16_t VK_NUMPAD8 = 104;
// Function keys are consecutive too: code elsewhere computes VK_F1 + n - 1.
inline constexpr uint16_t VK_F1 = 112;
inline constexpr uint16_t VK_F2 = 113;
inline constexpr uint16_t VK_F11 = 122;
inline constexpr uint16_t VK_F12 = 123;
// Letters are 'A'..'Z' (65..90) and digits '0'..'9' (48..57).

// "Escape", "Enter", "Left", "F2", "A", "5", "Space", ...; 0 for an unknown name.
uint16_t VirtualKeyFromName(std::string_view name);
