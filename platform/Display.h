// The display: the back surface, its canvas, presenting through the window, mode switches.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Presentation.h"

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
    // Applies Options: window or desktop full screen; doHardware presents through the graphics
    // card where there is one, else (no card, or only a software rasteriser behind GL) straight
    // into the window's own pixels.
    void Initialize();
    void Finalize();
    bool CanDraw() const { return FInitialized && !Surface.Empty(); }
    bool Initialized() const { return FInitialized; }
    // Presents what changed on the back surface since the last frame presented (nothing when
    // nothing did; nothing without a window), then clears the surface outside the 640 x 480
    // picture for the next frame.
    void Flip();
    // Whether the frame being made may be flipped as the last one again, without its drawing
    // calls (FlipRepeated), when it would draw exactly what the last one drew.
    bool CanFlipRepeated() const;
    void FlipRepeated();
    // When checking every frame: whether the frame just flipped drew what the last one drew.
    bool FlippedAsLast() const { return FDrawing.EndedAsLast(); }
    // Presents the whole window now, borders and all (after an expose, say).
    void Repaint();
    // Flips so far, for tests and the runner.
    uint64_t FlipCount() const { return FFlipCount; }
    // Flips whose frame drew what the last one drew, so that nothing was drawn or compared.
    uint64_t RepeatedFrames() const { return FDrawing.RepeatedFrames(); }
    // Frames that reached the window, and the window rectangles the last one updated (without
    // a window, the surface's rectangles that a window showing it whole would have been given).
    uint64_t PresentCount() const;
    const std::vector<TRect>& LastPresented() const;
    // Presenting through the graphics card's renderer rather than into the window's pixels.
    bool Accelerated() const;
    // The back-surface pixel under a window pixel, through scale and borders.
    TPoint WindowToSurface(TPoint window) const;

private:
    TPresentLayout LayoutFor(int windowWidth, int windowHeight) const;
    void PresentAll();
    void CleanEdge();
    // Presents what the frame changed, as its list knows it or else found by comparing; returns
    // what comparing found, or null when nothing was compared.
    const std::vector<TRect>* Present(const TFrameChanges& frame);
    const std::vector<TRect>* PresentIntoWindow(const TFrameChanges& frame);
    const std::vector<TRect>* PresentThroughRenderer(const TFrameChanges& frame);
    // What the frame changed in the shown part: as its list knows it, else found by comparing
    // with the picture compared last (compared then says what comparing found).
    const std::vector<TRect>& ChangesToPresent(const TFrameChanges& frame,
                                               const TPresentLayout& layout,
                                               const std::vector<TRect>*& compared);
    // What comparing found, with the parts of the surface that are not shown (not compared).
    const std::vector<TRect>* Compared(const std::vector<TRect>& changes, int width, int height);

    // Declared after Surface, so it is made after the surface and goes before it.
    TDrawList FDrawing{Surface};
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    TDXForm* FOwner;
    bool FInitialized = false;
    uint64_t FFlipCount = 0;
};

// Where full screen is another's to grant (the browser page's), Initialize asks it through this
// hook, which switches between window and full screen, instead of switching the window itself.
void SetFullScreenHook(void (*toggle)());
