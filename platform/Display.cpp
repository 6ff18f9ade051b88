#include "platform/Display.h"

#include <SDL.h>

#include <cstring>

#include "platform/Form.h"
#include "platform/PlatformState.h"

struct TDXDraw::TImpl {
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    bool FullScreen = false;
};

TDXDraw::TDXDraw(TDXForm* owner, int surfaceWidth, int surfaceHeight)
    : FImpl(std::make_unique<TImpl>()), FOwner(owner) {
    Surface.SetSize(surfaceWidth, surfaceHeight);
}

TDXDraw::~TDXDraw() {
    Finalize();
}

void TDXDraw::Initialize() {
    auto* window = FOwner ? static_cast<SDL_Window*>(FOwner->Handle()) : nullptr;
    if (!window) {
        FInitialized = true;
        return;
    }
    if (FImpl->Renderer) Finalize();

    // Desktop full screen with the picture scaled and letterboxed: no mode change, so the
    // switch is quick and the desktop stays as it was.
    const bool fullScreen = (Options & doFullScreen) != 0;
    if (fullScreen != FImpl->FullScreen) {
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        FImpl->FullScreen = fullScreen;
    }
    if (!fullScreen) FOwner->ApplyPlacement();

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, fullScreen ? "linear" : "nearest");
    const Uint32 flags = (Options & doHardware) ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    // Without acceleration the picture goes straight to the window's own pixels, not through a
    // GL framebuffer that a machine without a graphics card would emulate at great cost.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, (Options & doHardware) ? "1" : "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer && (flags & SDL_RENDERER_ACCELERATED))
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return; // CanDraw stays false; the next Initialize tries again
    // Window: the client area 1:1. Full screen: the 640 x 480 picture, scaled to fit.
    if (fullScreen)
        SDL_RenderSetLogicalSize(renderer, ScreenRect.Right, ScreenRect.Bottom);
    else
        SDL_RenderSetLogicalSize(renderer, FOwner->ClientWidth(), FOwner->ClientHeight());
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                          Surface.Width(), Surface.Height());
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return;
    }
    FImpl->Renderer = renderer;
    FImpl->Texture = texture;
    FInitialized = true;

    // The pointer's place in the new picture, before it next moves.
    int x = 0, y = 0;
    if (SDL_GetMouseFocus() == window) {
        SDL_GetMouseState(&x, &y);
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
        PlatformState::SetMousePosition(TPoint{static_cast<int>(lx), static_cast<int>(ly)});
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

void TDXDraw::Finalize() {
    if (FImpl->Texture) SDL_DestroyTexture(FImpl->Texture);
    if (FImpl->Renderer) SDL_DestroyRenderer(FImpl->Renderer);
    FImpl->Texture = nullptr;
    FImpl->Renderer = nullptr;
    FInitialized = false;
}

void TDXDraw::Flip() {
    ++FFlipCount;
    if (!FImpl->Renderer || Surface.Empty()) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(FImpl->Texture, nullptr, &pixels, &pitch) != 0) return;
    const size_t rowBytes = static_cast<size_t>(Surface.Width()) * sizeof(uint16_t);
    for (int y = 0; y < Surface.Height(); ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, Surface.Row(y),
                    rowBytes);
    SDL_UnlockTexture(FImpl->Texture);
    SDL_RenderClear(FImpl->Renderer);
    const SDL_Rect picture = FImpl->FullScreen ? SDL_Rect{0, 0, ScreenRect.Right, ScreenRect.Bottom}
                                               : SDL_Rect{0, 0, Surface.Width(), Surface.Height()};
    SDL_RenderCopy(FImpl->Renderer, FImpl->Texture, &picture, &picture);
    SDL_RenderPresent(FImpl->Renderer);
}
