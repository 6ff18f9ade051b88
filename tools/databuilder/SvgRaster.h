// SVG to pixels, through librsvg and cairo.
#pragma once
#include <string>

#include "platform/PictureFile.h"

// Renders the document scaled into width x height (its viewBox fitted as the document asks).
// A width or height of 0 takes the document's own size. Errors name source.
TRgbaImage RasterizeSvg(const std::string& svgText, int width, int height,
                        const std::string& source);

// Transparent pictures keep only pixels at least half covered, fully opaque and never of a colour
// that the 16-bit display would turn into the black colour key; the rest become black.
void KeyTransparency(TRgbaImage& image);
// Opaque pictures: every pixel composited over black.
void FlattenOverBlack(TRgbaImage& image);
