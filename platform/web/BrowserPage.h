// What the game and the page around its canvas tell each other: the page shows its touch pad
// only in the mission, and the pad's presses reach the game as a controller's would; the page
// asks the game for its recording, and for the crash recording when the game's code trapped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace BrowserPage {
// Has the input tell the page, at every poll, whether a mission is shown, and the display ask
// the page for full screen (the game's own switch does what the page's button does); once, at
// the start.
void Connect();

// What the page may ask the game for; an empty one is not offered.
struct TAnswers {
    // The game so far as a recording file.
    std::function<std::vector<uint8_t>()> Recording;
    // After a trap, which ended the game's script as a fatal signal would end a program: the
    // crash recording written for that signal, and what was said about it; an empty path when
    // none could be written.
    std::function<std::string(int signal)> CrashRecording;
    // While a recording is replayed: the ticks played and those recorded.
    std::function<uint64_t()> ReplayedTicks;
    uint64_t RecordedTicks = 0;
};
void Answer(TAnswers answers);

// The program ended before its game could start (a recording refused, missing data): what it
// said on standard error is then all the page can show.
void NotStarted(int exitCode);
} // namespace BrowserPage
