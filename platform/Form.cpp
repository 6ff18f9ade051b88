#include "platform/Form.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/Application.h"
#include "platform/PictureFile.h"
#include "platform/PlatformState.h"
#include "platform/Presentation.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"

namespace {

// Room for the frame and title bar that a desktop draws around the client area.
constexpr int FrameAllowance = 48;

// The asked scale, or the largest at which the window fits in the usable area of the desktop it
// opens on: for the automatic one (with room for the window's frame), and for one asked whose
// picture alone would not fit (said on stderr).
int ResolveScale(int requested, int clientWidth, int clientHeight) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return requested == DisplayScaleAuto ? 1 : requested;
    const auto fitting = [&](int allowance) {
        return std::clamp(LargestFittingScale(clientWidth, clientHeight, usable.w - allowance,
                                              usable.h - allowance),
                          1, MaxDisplayScale);
    };
    if (requested == DisplayScaleAuto) return fitting(FrameAllowance);
    // Windows that draw into memory have no desktop to run out of.
    const char* driver = SDL_GetCurrentVideoDriver();
    const int largest = fitting(0);
    if (requested <= largest || (driver && PlatformState::DrawsNowhere(driver))) return requested;
    std::fprintf(stderr,
                 "%s--scale %d does not fit the desktop's %d x %d: the window has scale %d\n",
                 Application::MessagePrefix().c_str(), requested, usable.w, usable.h, largest);
    return largest;
}

} // namespace

TDXForm::TDXForm(const std::string& caption, int clientWidth, int clientHeight, TColor color,
                 int scale)
    : FClientWidth(clientWidth), FClientHeight(clientHeight) {
    (void)color; // the display clears to black before the first frame
    if (Application::Headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    FScale = ResolveScale(scale == DisplayScaleAuto ? DisplayScaleAuto
                                                    : std::clamp(scale, 1, MaxDisplayScale),
                          clientWidth, clientHeight);
#ifdef __EMSCRIPTEN__
    // A browser window's title would be the page's: the page names itself.
    (void)caption;
    const char* title = nullptr;
#else
    const std::string utf8Caption = Cp1250ToUtf8(caption);
    const char* title = utf8Caption.c_str();
#endif
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         clientWidth * FScale, clientHeight * FScale, SDL_WINDOW_HIDDEN);
    FWindow = window;
    if (!window)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "cannot open a window: %s", SDL_GetError());
    if (window) {
        SDL_GetWindowPosition(window, &FStoredX, &FStoredY);
        PlatformState::SetMainWindow(window);
    }
}

TDXForm::~TDXForm() {
    if (!FWindow) return;
    if (PlatformState::MainWindow() == FWindow) PlatformState::SetMainWindow(nullptr);
    SDL_DestroyWindow(static_cast<SDL_Window*>(FWindow));
}

void TDXForm::SetIcon(const std::string& pngFile) {
    auto* window = static_cast<SDL_Window*>(FWindow);
    if (!window) return;
    TRgbaImage image;
    try {
        image = DecodePng(ReadWholeFile(pngFile));
    } catch (const EGameError&) {
        return; // the desktop's icon stays: nothing the game needs
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        image.Rgba.data(), image.Width, image.Height, 32, image.Width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void TDXForm::Show() {
    if (auto* window = static_cast<SDL_Window*>(FWindow)) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
    FormShow();
}

bool TDXForm::Focused() const {
    if (!FWindow) return true; // headless: the runner drives the frames
    const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(FWindow));
    return (flags & SDL_WINDOW_INPUT_FOCUS) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0;
}

void TDXForm::StoreWindow() {
    if (auto* window = static_cast<SDL_Window*>(FWindow))
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
            SDL_GetWindowPosition(window, &FStoredX, &FStoredY);
}

void TDXForm::RestoreWindow() {
    // Still in full screen when this is called: the display places the window once it has
    // left full screen.
    FRestorePending = true;
    if (auto* window = static_cast<SDL_Window*>(FWindow))
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) ApplyPlacement();
}

void TDXForm::ApplyPlacement() {
    auto* window = static_cast<SDL_Window*>(FWindow);
    if (!window) return;
    SDL_SetWindowBordered(window, BorderStyle == TBorderStyle::bsSingle ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window, FClientWidth * FScale, FClientHeight * FScale);
    if (FRestorePending) SDL_SetWindowPosition(window, FStoredX, FStoredY);
    FRestorePending = false;
}
