// What the game and the page around its canvas tell each other: the page shows its touch pad
// only in the mission, and the pad's presses reach the game as a controller's would.
#pragma once

namespace BrowserPage {
// Called every input poll; the page hears only the changes.
void NoteMission(bool inMission);
} // namespace BrowserPage
