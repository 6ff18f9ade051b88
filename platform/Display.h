// The display: the back surface, its canvas, presenting through the window, mode switches.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/Canvas.h"

class TDXForm;

using TDXDrawOptions = uint32_t;
inline constexpr TDXDrawOptions doFullScreen = 1;
inline constexpr TDXDrawOptions doHardware = 2;
inline constexpr TDXDrawOptions doAllowReboot = 4;
inline constexpr TDXDrawOptions doCenter = 8;
inline constexpr TDXDrawOptions doSelectDriver = 16;
inline constexpr TDXDrawOptions doZBuffer = 32;

class TDXDraw {
public:
    // Without a window (headless) everything but presenting works the same.
    TDXDraw(TDXForm* owner, int surfaceWidth, int surfaceHeight);
    ~TDXDraw();

    TDXDrawOptions Options = doAllowReboot | doCenter | doHardware | doSelectDriver | doZBuffer;
    TSurface Surface;
    TCanvas Canvas{Surface};

    // Ends the canvas use of the current drawing step.
    void ReleaseCanvas() {}
    // Applies Options: window or desktop full screen, accelerated or software renderer.
    void Initialize();
    void Finalize();
    bool CanDraw() const { return FInitialized && !Surface.Empty(); }
    bool Initialized() const { return FInitialized; }
    // Presents the back surface; a no-op without a window.
    void Flip();
    // Frames presented so far, for tests and the runner.
    uint64_t FlipCount() const { return FFlipCount; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    TDXForm* FOwner;
    bool FInitialized = false;
    uint64_t FFlipCount = 0;
};
