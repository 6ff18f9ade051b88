// The text renderer behind TCanvas: faces resolved once, rendered texts kept as coverage masks.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"

struct TTextMask {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Coverage; // Width x Height, 0 = nothing, 255 = full glyph
    std::vector<TSpan> Ink;        // per row, the columns outside which the coverage is 0
};

// Advance width of a cp1250 text in the font; 0 for an empty text or a font that cannot open.
int MeasureText(const TFont& font, std::string_view text);
// Ascent plus descent of the font.
int FontHeight(const TFont& font);
// Cached; stays valid until the next call that renders or registers a font. Nothing for an
// empty text.
const TTextMask* RenderText(const TFont& font, std::string_view text);
