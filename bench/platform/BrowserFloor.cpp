// The browser floor: a bare SDL page, built with the browser edition's libraries, that puts a
// changing 640 x 480 picture on its canvas every animation frame, drawn at the size given as
// the page's ?size=WIDTHxHEIGHT (the game page's canvas), through SDL's own window path.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr int Width = 640;
constexpr int Height = 480;

SDL_Window* Window = nullptr;
// Two pictures made before the frames and put on the canvas in turn, so that every frame
// changes.
std::vector<uint32_t> Pictures[2];
int FrameNumber = 0;

void Frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_Surface* target = SDL_GetWindowSurface(Window);
    if (!target) return;
    const std::vector<uint32_t>& from = Pictures[FrameNumber++ % 2];
    SDL_LockSurface(target);
    for (int y = 0; y < target->h; ++y)
        std::memcpy(
            static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(y) * target->pitch,
            from.data() + static_cast<size_t>(y) * target->w, static_cast<size_t>(target->w) * 4);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(Window);
}
} // namespace

int main(int argc, char** argv) {
    int width = Width, height = Height;
    if (argc > 1) std::sscanf(argv[1], "%dx%d", &width, &height);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    Window = SDL_CreateWindow("Floor", 0, 0, width, height, 0);
    if (!Window) return 1;
    // Scaled to the page's size once, as the game's frames reach its canvas already scaled.
    SDL_Surface* target = SDL_GetWindowSurface(Window);
    if (!target) return 1;
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x) {
                const int sx = x * Width / target->w + k, sy = y * Height / target->h;
                Pictures[k].push_back(static_cast<uint32_t>(sx * 97 + sy * 131) * 2654435761u);
            }
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
