// The browser's frame loop: the page gets control back after every animation frame, so waits
// become a pause of the following frames instead of a blocked thread.
#pragma once

namespace BrowserLoop {
// The frames of the next MILLISECONDS neither tick nor handle input, as a blocking wait would.
void Hold(unsigned milliseconds);
} // namespace BrowserLoop
