// The browser's frame loop: the page gets control back after every animation frame, so waits
// become a pause of the following frames instead of a blocked thread.
#pragma once
#include <functional>

namespace BrowserLoop {
// The frames of the next MILLISECONDS neither tick nor handle input, as a blocking wait would.
void Hold(unsigned milliseconds);
// What follows Application::Run on the desktop: the browser's loop outlives main, so its code
// after Run never runs; THEN runs once the loop has ended, before the page hears of the end.
void WhenEnded(std::function<void()> then);
} // namespace BrowserLoop
