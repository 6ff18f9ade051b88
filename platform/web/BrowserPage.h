// What the game and the page around its canvas tell each other: the page shows its touch pad
// only in the mission, and the pad's presses reach the game as a controller's would.
#pragma once

namespace BrowserPage {
// Has the input tell the page, at every poll, whether a mission is shown; once, at the start.
void Connect();
} // namespace BrowserPage
