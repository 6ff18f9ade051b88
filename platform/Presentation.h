// From the back surface to the window's pixels: where the picture goes at which scale, which
// parts changed since the last presented frame, and the scaled copy into the window's format.
// No SDL here, so that all of it can be checked pixel by pixel without a display.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Surface.h"
#include "platform/Types.h"

// The largest whole-number scale at which width x height fits in the area; 0 when even 1 does
// not.
int LargestFittingScale(int width, int height, int areaWidth, int areaHeight);

// Where the shown part of the back surface, (0, 0) to SourceWidth x SourceHeight, lands in a
// window of WindowWidth x WindowHeight: Target, scaled nearest-neighbour; the rest is border.
struct TPresentLayout {
    int SourceWidth = 0;
    int SourceHeight = 0;
    int WindowWidth = 0;
    int WindowHeight = 0;
    TRect Target{};
    bool Empty() const { return SourceWidth <= 0 || SourceHeight <= 0 || Target.Width() <= 0; }
    friend bool operator==(const TPresentLayout&, const TPresentLayout&) = default;
};

// The window: the picture at the window's own whole-number scale, from the top left corner.
TPresentLayout WindowLayout(int sourceWidth, int sourceHeight, int scale, int windowWidth,
                            int windowHeight);
// Full screen: the largest whole-number scale that fits, centred; where not even 2 fits, as
// large as the screen allows with the picture's aspect kept, centred.
TPresentLayout FullScreenLayout(int sourceWidth, int sourceHeight, int screenWidth,
                                int screenHeight);
// The back-surface pixel under a window pixel; outside the picture (on a border) it lies
// outside the source too.
TPoint WindowToSource(const TPresentLayout& layout, TPoint window);
// The window pixels that show the source rectangle (clipped to the window).
TRect SourceToWindow(const TPresentLayout& layout, const TRect& source);

// The parts of the shown picture that differ from the last frame handed to Changes: one
// rectangle per run of changed rows, as wide as the changes in those rows.
class TFrameHistory {
public:
    // The whole picture on the first call, after Forget, and when the size changes.
    const std::vector<TRect>& Changes(const TSurface& surface, int width, int height);
    void Forget() { FLast.clear(); }

private:
    std::vector<uint16_t> FLast;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TRect> FChanges;
};

// A window's pixel format: 16-bit RGB565 (copied as it is) or 32 bits with 8 bits a channel at
// the given shifts and the bits that must be set (alpha).
struct TWindowFormat {
    int BytesPerPixel = 4;
    int RedShift = 16;
    int GreenShift = 8;
    int BlueShift = 0;
    uint32_t SetBits = 0;
};

// A pixel in a 32-bit window format (see RGB565ToRgb8).
inline uint32_t RGB565ToWindow32(uint16_t pixel, const TWindowFormat& format) {
    const TRgb8 c = RGB565ToRgb8(pixel);
    return c.R << format.RedShift | c.G << format.GreenShift | c.B << format.BlueShift |
           format.SetBits;
}

// The surface's rectangle (clipped to it) as 8-bit R, G, B, A bytes, row after row, each pixel
// converted exactly as the window shows it: a picture saved from this equals the presented one.
std::vector<uint8_t> PresentedRgba(const TSurface& surface, const TRect& area);

// Writes the window pixels that show the source rectangle into pixels (window-sized, pitch in
// bytes), converted and scaled; returns them.
TRect PresentRect(const TSurface& surface, const TPresentLayout& layout, const TRect& source,
                  void* pixels, int pitch, const TWindowFormat& format);
// Paints the window outside the picture black.
void PaintBorders(const TPresentLayout& layout, void* pixels, int pitch,
                  const TWindowFormat& format);
