// The floor for presenting a frame: a bare SDL program that shows a 640 x 480 RGB565 picture
// every 10 ms through SDL's software renderer, on the window's plain framebuffer. The CPU
// measurement runs it beside the game; it draws nothing of its own, so what it costs is what
// SDL's simplest path costs. Runs until its window is closed or it is ended by a signal.
//   present_floor [SECONDS]
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
constexpr int Width = 640;
constexpr int Height = 480;
constexpr Uint32 FrameMilliseconds = 10;
} // namespace

int main(int argc, char** argv) {
    const Uint64 seconds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("no display: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                        SDL_TEXTUREACCESS_STREAMING, Width, Height)
                                    : nullptr;
    if (!texture) {
        SDL_Log("cannot present: %s", SDL_GetError());
        return 1;
    }
    // A picture with every channel in use, so no conversion can take a shortcut.
    std::vector<uint16_t> picture(static_cast<size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture[static_cast<size_t>(y) * Width + x] = static_cast<uint16_t>(x * 97 + y * 131);

    const Uint64 end = seconds ? SDL_GetTicks64() + seconds * 1000 : 0;
    Uint64 next = SDL_GetTicks64();
    for (bool running = true; running && (!end || SDL_GetTicks64() < end);) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        SDL_UpdateTexture(texture, nullptr, picture.data(), Width * 2);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += FrameMilliseconds;
        const Uint64 now = SDL_GetTicks64();
        if (next > now) SDL_Delay(static_cast<Uint32>(next - now));
    }
    SDL_Quit();
    return 0;
}
