// The floors the CPU measurement compares the game with: bare SDL programs woken every 10 ms,
// as the game's frame loop is, that draw nothing of their own, so what they cost is what SDL's
// simplest way of doing that much costs. Each runs until its window is closed or it is ended
// by a signal.
//   present_floor [--idle | --scaled | --first] [SECONDS]
// By default (the present floor) it shows a changing 640 x 480 RGB565 picture every tick
// through SDL's software renderer. --idle presents nothing: the cost of waking up. --scaled
// copies a changing, already scaled 1920 x 1440 picture in the window's own format into the
// window unscaled and presents it: the cost of presenting a picture at scale 3. --first opens
// a window of the game's size, presents one grey picture in it and ends: how soon a bare
// program's first picture can be there.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Scale = 3;
constexpr Uint32 FrameMilliseconds = 10;
// The game's window: its picture and a status line below it.
constexpr int GameWidth = 640;
constexpr int GameHeight = 488;
constexpr Uint8 Grey = 0x80;

enum class TFloor { Present, Idle, Scaled, First };

// The bare program's first picture; false when there is no window to show it in.
bool PresentFirstPicture() {
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          GameWidth, GameHeight, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        SDL_Log("no window: %s", SDL_GetError());
        return false;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, Grey, Grey, Grey));
    return SDL_UpdateWindowSurface(window) == 0;
}

// A picture with every channel in use, so no conversion can take a shortcut; k moves it.
uint32_t PatternPixel(int x, int y, int k) {
    return static_cast<uint32_t>((x + k) * 97 + y * 131) * 2654435761u;
}

} // namespace

int main(int argc, char** argv) {
    TFloor floor = TFloor::Present;
    Uint64 seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--idle")
            floor = TFloor::Idle;
        else if (arg == "--scaled")
            floor = TFloor::Scaled;
        else if (arg == "--first")
            floor = TFloor::First;
        else
            seconds = std::strtoull(argv[i], nullptr, 10);
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("no display: %s", SDL_GetError());
        return 1;
    }
    if (floor == TFloor::First) {
        const bool shown = PresentFirstPicture();
        SDL_Quit();
        return shown ? 0 : 1;
    }
    const int side = floor == TFloor::Scaled ? Scale : 1;
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          Width * side, Height * side, 0);
    if (!window) {
        SDL_Log("no window: %s", SDL_GetError());
        return 1;
    }

    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Two pictures made before the loop and shown in turn, so that every frame changes and
    // making them costs nothing while it is measured: RGB565 ones for the renderer, or scaled
    // ones in the window's format.
    std::vector<uint16_t> pictures[2];
    SDL_Surface* target = nullptr;
    std::vector<uint32_t> scaled[2];
    if (floor == TFloor::Present) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                               SDL_TEXTUREACCESS_STREAMING, Width, Height)
                           : nullptr;
        if (!texture) {
            SDL_Log("cannot present: %s", SDL_GetError());
            return 1;
        }
        for (int k = 0; k < 2; ++k)
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    pictures[k].push_back(static_cast<uint16_t>(PatternPixel(x, y, k)));
    } else if (floor == TFloor::Scaled) {
        target = SDL_GetWindowSurface(window);
        if (!target || target->format->BytesPerPixel != 4) {
            SDL_Log("no 32-bit window surface: %s", SDL_GetError());
            return 1;
        }
        for (int k = 0; k < 2; ++k) {
            scaled[k].resize(static_cast<size_t>(target->w) * target->h);
            for (int y = 0; y < target->h; ++y)
                for (int x = 0; x < target->w; ++x)
                    scaled[k][static_cast<size_t>(y) * target->w + x] =
                        PatternPixel(x / Scale, y / Scale, k);
        }
    }

    const Uint64 end = seconds ? SDL_GetTicks64() + seconds * 1000 : 0;
    Uint64 next = SDL_GetTicks64();
    for (int frame = 0; !end || SDL_GetTicks64() < end; ++frame) {
        SDL_Event e;
        bool running = true;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        if (!running) break;
        if (floor == TFloor::Present) {
            SDL_UpdateTexture(texture, nullptr, pictures[frame % 2].data(), Width * 2);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        } else if (floor == TFloor::Scaled) {
            const std::vector<uint32_t>& from = scaled[frame % 2];
            const size_t rowBytes = static_cast<size_t>(target->w) * 4;
            for (int y = 0; y < target->h; ++y)
                std::memcpy(static_cast<uint8_t*>(target->pixels) +
                                static_cast<size_t>(y) * target->pitch,
                            from.data() + static_cast<size_t>(y) * target->w, rowBytes);
            SDL_UpdateWindowSurface(window);
        }
        next += FrameMilliseconds;
        const Uint64 now = SDL_GetTicks64();
        if (next > now) SDL_Delay(static_cast<Uint32>(next - now));
    }
    SDL_Quit();
    return 0;
}
