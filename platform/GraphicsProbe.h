// Whether the GL behind the accelerated renderer is a graphics card or a software rasteriser.
// Asked in a short-lived child process, so that the game neither waits for nor keeps the
// driver (a software rasteriser alone costs tens of megabytes and a tenth of a second).
#pragma once
#include <string_view>

namespace GraphicsProbe {
enum class TAnswer { Pending, GraphicsCard, SoftwareOnly };
// Starts the child; call before SDL starts its video part (the child opens its own).
void Start();
// Lets the child begin its work: once the game's first picture is in the window.
void Proceed();
// The answer so far, without waiting; SoftwareOnly also when there is no GL or no probe.
TAnswer Answer();
// Ends a child that has not answered yet.
void Stop();
// A GL renderer name that a software rasteriser reports.
bool IsSoftwareRasteriser(std::string_view rendererName);
} // namespace GraphicsProbe
