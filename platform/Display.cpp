#include "platform/Display.h"

#include <SDL.h>

#include <algorithm>
#include <span>
#include <utility>

#include "platform/Form.h"
#include "platform/GraphicsProbe.h"
#include "platform/PlatformState.h"
#include "platform/Presentation.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Canvas.h"
#endif

namespace {

// The window's 32-bit format with 8 bits a channel, or 16-bit RGB565; false for any other.
bool DirectFormat(const SDL_PixelFormat& format, TWindowFormat& direct) {
    if (format.format == SDL_PIXELFORMAT_RGB565) {
        direct = TWindowFormat{2, 0, 0, 0, 0};
        return true;
    }
    const auto eightBits = [](Uint32 mask, Uint8 shift) { return (mask >> shift) == 0xFF; };
    if (format.BytesPerPixel != 4 || !eightBits(format.Rmask, format.Rshift) ||
        !eightBits(format.Gmask, format.Gshift) || !eightBits(format.Bmask, format.Bshift))
        return false;
    direct = TWindowFormat{4, format.Rshift, format.Gshift, format.Bshift, format.Amask};
#ifdef __EMSCRIPTEN__
    // The page's canvas takes the window's pixels as they are, so its unused byte is the
    // canvas's opaque alpha.
    direct.SetBits |= ~(format.Rmask | format.Gmask | format.Bmask);
#endif
    return true;
}

SDL_Rect ToSDL(const TRect& r) {
    return SDL_Rect{r.Left, r.Top, r.Width(), r.Height()};
}

void (*FullScreenHook)() = nullptr;

} // namespace

struct TDXDraw::TImpl final : PlatformState::TMainDisplay {
    explicit TImpl(TDXDraw& owner) : Owner(owner) {}
    TPoint WindowToSurface(TPoint window) const override { return Owner.WindowToSurface(window); }
    void Repaint() override { Owner.Repaint(); }
    uint64_t PresentCount() const override { return Owner.PresentCount(); }

    TDXDraw& Owner;
    SDL_Window* Window = nullptr;
    // Only while presenting through the graphics card.
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    bool FullScreen = false;
    // The state last asked of the full-screen hook.
    bool FullScreenAsked = false;
    // doHardware was asked before the probe knew whether there is a graphics card.
    bool AwaitingProbe = false;
    bool PresentAll = true;
    SDL_Surface* WindowSurface = nullptr;
    TPresentLayout Layout;
    TFrameHistory History;
    // The picture at window size in RGB565, for a window format without a direct conversion.
    SDL_Surface* Staging = nullptr;
    uint64_t Presented = 0;
    std::vector<TRect> LastPresented;
    std::vector<TRect> Compared;

    void FreeStaging() {
        if (Staging) SDL_FreeSurface(Staging);
        Staging = nullptr;
    }
};

TDXDraw::TDXDraw(TDXForm* owner, int surfaceWidth, int surfaceHeight)
    : FImpl(std::make_unique<TImpl>(*this)), FOwner(owner) {
    Surface.SetSize(surfaceWidth, surfaceHeight);
}

TDXDraw::~TDXDraw() {
    Finalize();
    FImpl->FreeStaging();
    if (PlatformState::MainDisplay() == FImpl.get()) PlatformState::SetMainDisplay(nullptr);
}

void TDXDraw::Initialize() {
    auto* window = FOwner ? static_cast<SDL_Window*>(FOwner->Handle()) : nullptr;
    if (!window) {
        FInitialized = true;
        return;
    }
    Finalize();
    FImpl->Window = window;
    PlatformState::SetMainDisplay(FImpl.get());

    // Desktop full screen with the picture scaled and letterboxed: no mode change, so the
    // switch is quick and the desktop stays as it was.
    const bool fullScreen = (Options & doFullScreen) != 0;
    if (FullScreenHook) {
        // Another's to grant: the picture keeps the window's layout, which the page scales.
        if (fullScreen != FImpl->FullScreenAsked) FullScreenHook();
        FImpl->FullScreenAsked = fullScreen;
    } else if (fullScreen != FImpl->FullScreen) {
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        FImpl->FullScreen = fullScreen;
    }
    if (!fullScreen) FOwner->ApplyPlacement();

    const GraphicsProbe::TAnswer card =
        (Options & doHardware) ? GraphicsProbe::Answer() : GraphicsProbe::TAnswer::SoftwareOnly;
    FImpl->AwaitingProbe = card == GraphicsProbe::TAnswer::Pending;
    if (card == GraphicsProbe::TAnswer::GraphicsCard) {
        // Scaled by the card, pixel for pixel as the software path does.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        FImpl->Renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (FImpl->Renderer)
            FImpl->Texture =
                SDL_CreateTexture(FImpl->Renderer, SDL_PIXELFORMAT_RGB565,
                                  SDL_TEXTUREACCESS_STREAMING, Surface.Width(), Surface.Height());
        if (!FImpl->Texture) Finalize(); // the window's own pixels then
        FImpl->Window = window;
    }
    FInitialized = true;

    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    FImpl->Layout = LayoutFor(width, height);
    // The pointer's place in the new picture, before it next moves.
    if (SDL_GetMouseFocus() == window) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        PlatformState::SetMousePosition(WindowToSurface(TPoint{x, y}));
    }
    Repaint();
}

void TDXDraw::Finalize() {
    if (FImpl->Texture) SDL_DestroyTexture(FImpl->Texture);
    if (FImpl->Renderer) SDL_DestroyRenderer(FImpl->Renderer);
    FImpl->Texture = nullptr;
    FImpl->Renderer = nullptr;
    FImpl->WindowSurface = nullptr;
    FImpl->Window = nullptr;
    FInitialized = false;
}

TPresentLayout TDXDraw::LayoutFor(int windowWidth, int windowHeight) const {
    if (FImpl->FullScreen)
        return FullScreenLayout(ScreenRect.Right, ScreenRect.Bottom, windowWidth, windowHeight);
    // The client area shows the top left of the back surface at the window's scale.
    return WindowLayout(std::min(Surface.Width(), FOwner->ClientWidth()),
                        std::min(Surface.Height(), FOwner->ClientHeight()), FOwner->Scale(),
                        windowWidth, windowHeight);
}

void TDXDraw::PresentAll() {
    FImpl->PresentAll = true;
    FImpl->History.Forget();
}

void TDXDraw::Repaint() {
    PresentAll();
    Present(TFrameChanges{});
}

void TDXDraw::Flip() {
    ++FFlipCount;
    if (FImpl->AwaitingProbe && GraphicsProbe::Answer() != GraphicsProbe::TAnswer::Pending) {
        FImpl->AwaitingProbe = false;
        if (GraphicsProbe::Answer() == GraphicsProbe::TAnswer::GraphicsCard) Initialize();
    }
    FDrawing.StartFrame(Present(FDrawing.EndFrame()));
    if (FFlipCount == 1) GraphicsProbe::Proceed();
    CleanEdge();
}

bool TDXDraw::CanFlipRepeated() const {
    // A display about to start again on the graphics card flips as Flip does.
    const bool restarting =
        FImpl->AwaitingProbe && GraphicsProbe::Answer() != GraphicsProbe::TAnswer::Pending;
    return !restarting && FDrawing.CanRepeat();
}

void TDXDraw::FlipRepeated() {
    ++FFlipCount;
    FDrawing.StartFrame(Present(FDrawing.EndRepeatedFrame()));
    CleanEdge();
}

void TDXDraw::CleanEdge() {
    // The row below and the column right of the picture, black at the start of every frame:
    // not every screen's picture covers them, and what was drawn over the edge (the pointer)
    // would stay there. The mission's map, which does cover them, is drawn again each frame.
    Surface.FillRect(TRect{0, ScreenRect.Bottom, Surface.Width(), Surface.Height()}, 0);
    Surface.FillRect(TRect{ScreenRect.Right, 0, Surface.Width(), ScreenRect.Bottom}, 0);
}

const std::vector<TRect>* TDXDraw::Compared(const std::vector<TRect>& changes, int width,
                                            int height) {
    std::vector<TRect>& compared = FImpl->Compared;
    compared = changes;
    compared.push_back(TRect{width, 0, Surface.Width(), height});
    compared.push_back(TRect{0, height, Surface.Width(), Surface.Height()});
    return &compared;
}

const std::vector<TRect>& TDXDraw::ChangesToPresent(const TFrameChanges& frame,
                                                    const TPresentLayout& layout,
                                                    const std::vector<TRect>*& compared) {
    compared = nullptr;
    if (frame.Known) {
        // Not compared: the last picture kept for comparing goes out of date.
        FImpl->History.Forget();
        return frame.Rects;
    }
    const std::vector<TRect>& changes =
        FImpl->History.Changes(Surface, layout.SourceWidth, layout.SourceHeight);
    compared = Compared(changes, layout.SourceWidth, layout.SourceHeight);
    return changes;
}

const std::vector<TRect>* TDXDraw::Present(const TFrameChanges& frame) {
    if (Surface.Empty()) return nullptr;
    if (!FImpl->Window) {
        // Nothing to show, but what changed still lets the next frame draw only its changes;
        // found as for a window showing the whole surface, so that headless runs check it too.
        const TPresentLayout whole{Surface.Width(), Surface.Height(), Surface.Width(),
                                   Surface.Height(),
                                   Bounds(0, 0, Surface.Width(), Surface.Height())};
        const std::vector<TRect>* compared = nullptr;
        FImpl->LastPresented = ChangesToPresent(frame, whole, compared);
        return compared;
    }
    if (FImpl->Renderer) return PresentThroughRenderer(frame);
    return PresentIntoWindow(frame);
}

const std::vector<TRect>* TDXDraw::PresentIntoWindow(const TFrameChanges& frame) {
    TImpl& impl = *FImpl;
    SDL_Surface* target = SDL_GetWindowSurface(impl.Window);
    if (!target) {
        // Not compared: the next comparison must not count as one with this frame.
        impl.History.Forget();
        return nullptr;
    }
    const TPresentLayout layout = LayoutFor(target->w, target->h);
    // A new surface (after a resize) holds nothing yet.
    if (target != impl.WindowSurface || layout != impl.Layout) PresentAll();
    impl.WindowSurface = target;
    impl.Layout = layout;
    const std::vector<TRect>* compared = nullptr;
    const std::vector<TRect>* changes = &ChangesToPresent(frame, layout, compared);
    if (changes->empty() && !impl.PresentAll) return compared;

    TWindowFormat format;
    SDL_Surface* pixels = target;
    if (!DirectFormat(*target->format, format)) {
        if (!impl.Staging || impl.Staging->w != target->w || impl.Staging->h != target->h) {
            impl.FreeStaging();
            impl.Staging =
                SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 16, SDL_PIXELFORMAT_RGB565);
            if (!impl.Staging) return compared;
        }
        pixels = impl.Staging;
        format = TWindowFormat{2, 0, 0, 0, 0};
    }
    if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) != 0) return compared;
    impl.LastPresented.clear();
    if (impl.PresentAll) {
        PaintBorders(layout, pixels->pixels, pixels->pitch, format);
        impl.LastPresented.push_back(TRect{0, 0, target->w, target->h});
    }
    // The whole picture after a repaint; else what changed.
    const TRect whole{0, 0, layout.SourceWidth, layout.SourceHeight};
    for (const TRect& change :
         impl.PresentAll&& frame.Known ? std::span(&whole, 1) : std::span(*changes)) {
        const TRect done =
            PresentRect(Surface, layout, change, pixels->pixels, pixels->pitch, format);
        if (!impl.PresentAll && done.Width() > 0) impl.LastPresented.push_back(done);
    }
    if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);

    std::vector<SDL_Rect> rects;
    rects.reserve(impl.LastPresented.size());
    for (const TRect& r : impl.LastPresented) {
        SDL_Rect rect = ToSDL(r);
        if (pixels != target) SDL_BlitSurface(pixels, &rect, target, &rect);
        rects.push_back(ToSDL(r));
    }
    impl.PresentAll = false;
    if (rects.empty()) return compared;
#ifdef __EMSCRIPTEN__
    if (pixels == target)
        BrowserCanvas::Put(target->pixels, target->w, target->h, target->pitch, impl.LastPresented);
    else
#endif
        SDL_UpdateWindowSurfaceRects(impl.Window, rects.data(), static_cast<int>(rects.size()));
    ++impl.Presented;
    return compared;
}

const std::vector<TRect>* TDXDraw::PresentThroughRenderer(const TFrameChanges& frame) {
    TImpl& impl = *FImpl;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(impl.Renderer, &width, &height) != 0) {
        impl.History.Forget();
        return nullptr;
    }
    const TPresentLayout layout = LayoutFor(width, height);
    if (layout != impl.Layout) PresentAll();
    impl.Layout = layout;
    const std::vector<TRect>* compared = nullptr;
    const std::vector<TRect>* changes = &ChangesToPresent(frame, layout, compared);
    if (changes->empty() && !impl.PresentAll) return compared;
    const TRect texture{0, 0, Surface.Width(), Surface.Height()};
    for (const TRect& change :
         impl.PresentAll&& frame.Known ? std::span(&texture, 1) : std::span(*changes)) {
        const TRect part = IntersectRect(change, texture);
        if (IsRectEmpty(part)) continue;
        const SDL_Rect rect = ToSDL(part);
        SDL_UpdateTexture(impl.Texture, &rect, std::as_const(Surface).Row(part.Top) + part.Left,
                          Surface.Width() * static_cast<int>(sizeof(uint16_t)));
    }
    // The card's back buffer holds nothing kept: the whole picture goes every time.
    SDL_SetRenderDrawColor(impl.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl.Renderer);
    const SDL_Rect source{0, 0, layout.SourceWidth, layout.SourceHeight};
    const SDL_Rect target = ToSDL(layout.Target);
    SDL_RenderCopy(impl.Renderer, impl.Texture, &source, &target);
    SDL_RenderPresent(impl.Renderer);
    impl.LastPresented.assign(1, TRect{0, 0, width, height});
    impl.PresentAll = false;
    ++impl.Presented;
    return compared;
}

uint64_t TDXDraw::PresentCount() const {
    return FImpl->Presented;
}

const std::vector<TRect>& TDXDraw::LastPresented() const {
    return FImpl->LastPresented;
}

bool TDXDraw::Accelerated() const {
    return FImpl->Renderer != nullptr;
}

TPoint TDXDraw::WindowToSurface(TPoint window) const {
    return ::WindowToSource(FImpl->Layout, window);
}

void SetFullScreenHook(void (*toggle)()) {
    FullScreenHook = toggle;
}
