// Key events of the window system turned into the virtual-key codes the game expects.
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>

// 0 for a key the game has no code for.
uint16_t VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode);
