// How the browser's frames reach the page: only the window's changed rectangles are put on the
// canvas, where SDL would put the whole window there for any change, and only once an animation
// frame, however many ticks presented in it.
#pragma once
#include <vector>

#include "platform/Types.h"

namespace BrowserCanvas {
// The window's pixels (width x height, pitch in bytes, the top byte set; XRGB, or red in the
// lowest byte as the canvas keeps them) within the rectangles, to be put on the page's canvas
// at the next Flush; the pixels stay where they are until then.
void Put(const void* pixels, int width, int height, int pitch, const std::vector<TRect>& rects);
// Puts on the canvas what changed since the last flush, as the pixels are now.
void Flush();
} // namespace BrowserCanvas
