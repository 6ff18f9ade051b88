// Loaded into the game with LD_PRELOAD by the CPU measurement: notes when the first frame
// reaches the window and when the first one that is not all black does, in milliseconds after
// GAME_STARTED_NS (nanoseconds of the real-time clock, taken just before the program
// started), in the file FRAME_CLOCK_FILE.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool SeenFrame = false;
bool SeenPicture = false;

double MillisecondsSinceStart() {
    const char* start = std::getenv("GAME_STARTED_NS");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double ns = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return start ? (ns - std::strtod(start, nullptr)) / 1e6 : 0;
}

void Note(const char* what) {
    if (const char* file = std::getenv("FRAME_CLOCK_FILE"))
        if (FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "%s\t%.1f\n", what, MillisecondsSinceStart());
            std::fclose(f);
        }
}

bool AnyColour(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return false;
    const auto* bytes = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w * s->format->BytesPerPixel; ++x)
            if (bytes[y * s->pitch + x] & 0xF0) return true;
    return false;
}

void Presented(SDL_Window* window) {
    if (!SeenFrame) Note("first frame");
    SeenFrame = true;
    if (!SeenPicture && window && AnyColour(window)) {
        Note("first picture");
        SeenPicture = true;
    }
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects,
                                            int numrects) {
    static auto next =
        Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    const int result = next(window, rects, numrects);
    Presented(window);
    return result;
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    static auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = next(window);
    Presented(window);
    return result;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    next(renderer);
    // Through a renderer the window's pixels are not ours to read: the first frame only.
    Presented(nullptr);
}
