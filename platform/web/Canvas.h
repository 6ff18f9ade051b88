// How the browser's frames reach the page: only the window's changed rectangles are put on the
// canvas, where SDL would put the whole window there for any change.
#pragma once
#include <vector>

#include "platform/Types.h"

namespace BrowserCanvas {
// The window's pixels (width x height, pitch in bytes, red in the lowest byte and the top byte
// set, as the canvas keeps them) within the rectangles, put on the page's canvas.
void Put(const void* pixels, int width, int height, int pitch, const std::vector<TRect>& rects);
} // namespace BrowserCanvas
