#include "platform/web/Canvas.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/PlatformState.h"

// The canvas reads the window's pixels where they are: an image over the program's memory,
// made again when the memory grows (its old buffer is then detached). Opaque, as every pixel
// is: the browser neither blends the canvas nor keeps its alpha.
EM_JS(void, PutRect,
      (const void* pixels, int pitch, int height, int left, int top, int right, int bottom), {
          var canvas = Module['canvas'];
          var put = Module.kelvoraCanvas;
          if (!put || put.canvas != canvas || put.buffer != HEAPU8.buffer || put.pixels != pixels ||
              put.pitch != pitch || put.height != height) {
              var view = new Uint8ClampedArray(HEAPU8.buffer, pixels, pitch * height);
              put = Module.kelvoraCanvas = {
                  canvas : canvas,
                  context : canvas.getContext('2d', {alpha : false}),
                  image : new ImageData(view, pitch >> 2, height),
                  buffer : HEAPU8.buffer,
                  pixels : pixels,
                  pitch : pitch,
                  height : height
              };
          }
          put.context.putImageData(put.image, 0, 0, left, top, right - left, bottom - top);
      });

namespace {

struct TPending {
    const void* Pixels = nullptr;
    int Width = 0, Height = 0, Pitch = 0;
    // The window's pixels are XRGB (the browser's SDL is built so): red and blue change places
    // on their way to the canvas, through Swapped.
    bool XRGB = false;
    std::vector<TRect> Rects;
};
TPending Pending;
std::vector<uint32_t> Swapped;

bool WindowIsXRGB() {
    auto* window = static_cast<SDL_Window*>(PlatformState::MainWindow());
    const SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    return surface && surface->format->BytesPerPixel == 4 && surface->format->Rshift == 16 &&
           surface->format->Gshift == 8 && surface->format->Bshift == 0;
}

// A plain loop of fixed shifts: the compiler makes it vector code.
void SwapRedBlue(const uint32_t* from, int count, uint32_t* to) {
    for (int x = 0; x < count; ++x) {
        const uint32_t p = from[x];
        to[x] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    }
}

// More rectangles than this go as the one that bounds them: each put has its own cost.
constexpr size_t MaxRects = 8;

int64_t Area(const TRect& r) {
    return static_cast<int64_t>(r.Width()) * r.Height();
}

TRect Bounding(const std::vector<TRect>& rects) {
    TRect b = rects.front();
    for (const TRect& r : rects) {
        b.Left = std::min(b.Left, r.Left);
        b.Top = std::min(b.Top, r.Top);
        b.Right = std::max(b.Right, r.Right);
        b.Bottom = std::max(b.Bottom, r.Bottom);
    }
    return b;
}

} // namespace

void BrowserCanvas::Put(const void* pixels, int width, int height, int pitch,
                        const std::vector<TRect>& rects) {
    // A new window surface (the window was resized) shows what was pending from its own pixels.
    if (pixels != Pending.Pixels || width != Pending.Width || height != Pending.Height ||
        pitch != Pending.Pitch) {
        Pending = TPending{pixels, width, height, pitch, WindowIsXRGB(), std::move(Pending.Rects)};
        for (TRect& r : Pending.Rects)
            r = TRect{std::min(r.Left, width), std::min(r.Top, height), std::min(r.Right, width),
                      std::min(r.Bottom, height)};
        std::erase_if(Pending.Rects,
                      [](const TRect& r) { return r.Width() <= 0 || r.Height() <= 0; });
    }
    for (const TRect& r : rects)
        if (r.Width() > 0 && r.Height() > 0 &&
            std::find(Pending.Rects.begin(), Pending.Rects.end(), r) == Pending.Rects.end())
            Pending.Rects.push_back(r);
}

void BrowserCanvas::Flush() {
    std::vector<TRect>& rects = Pending.Rects;
    if (rects.empty()) return;
    // Rectangles of several ticks that overlap or cover most of their bounds go as one.
    const TRect bounds = Bounding(rects);
    int64_t area = 0;
    for (const TRect& r : rects)
        area += Area(r);
    if (rects.size() > MaxRects || area * 4 >= Area(bounds) * 3) rects.assign(1, bounds);
    const void* pixels = Pending.Pixels;
    if (Pending.XRGB) {
        const size_t stride = static_cast<size_t>(Pending.Pitch) / 4;
        Swapped.resize(stride * static_cast<size_t>(Pending.Height));
        const auto* from = static_cast<const uint32_t*>(Pending.Pixels);
        for (const TRect& r : rects)
            for (int y = r.Top; y < r.Bottom; ++y) {
                const size_t row = static_cast<size_t>(y) * stride + static_cast<size_t>(r.Left);
                SwapRedBlue(from + row, r.Width(), Swapped.data() + row);
            }
        pixels = Swapped.data();
    }
    for (const TRect& r : rects)
        PutRect(pixels, Pending.Pitch, Pending.Height, r.Left, r.Top, r.Right, r.Bottom);
    rects.clear();
}
