// Reading the window system between the ticks of the frame loop. On an X server the loop sleeps
// on the connection and reads it only when it has something: reading an empty connection is
// most of what waking up costs. Elsewhere it is read every tick.
#pragma once

namespace WindowEvents {
// Whether the window system may have events for SDL to read now.
bool Pending();
// Sleeps for the milliseconds given, noting whether the window system sent anything meanwhile.
void Sleep(int milliseconds);
} // namespace WindowEvents
