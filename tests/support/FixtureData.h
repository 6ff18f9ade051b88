// The small data folder that the tests and benchmarks write when no built one is at hand.
#pragma once
#include <string>

#include "platform/Types.h"

// Colours of the fixture pictures, exact in RGB565.
namespace Fx {
inline constexpr TColor MenuBkg = RGB(16, 32, 48);
inline constexpr TColor StoryBkg = RGB(48, 32, 16);
inline constexpr TColor Btn = RGB(0, 0, 248);
inline constexpr TColor BtnOver = RGB(0, 248, 0);
inline constexpr TColor BtnDown = RGB(248, 0, 0);
inline constexpr TColor Hull = RGB(64, 64, 64);
inline constexpr TColor Console = RGB(0, 64, 64);
inline constexpr TColor ScrollUp = RGB(200, 0, 200);
inline constexpr TColor ScrollDown = RGB(0, 200, 200);
inline constexpr TColor ScrollBar = RGB(200, 200, 0);
inline constexpr TColor Logo = RGB(120, 120, 248);
inline constexpr TColor Banner = RGB(80, 0, 80);
inline constexpr TColor Cursor = RGB(248, 248, 248);
inline constexpr int InfoLines = 40;
inline constexpr int StoryLines = 60;
} // namespace Fx

// Writes data/ (com.dgr, ng.dgr, com.dsn, menudef.dmn, com.dtx) under folder.
void WriteFixtureData(const std::string& folder);
// Headless platform, waits skipped; once per process.
void EnsureHeadless();
// True when the working folder holds a whole built data folder.
bool HaveBuiltData();
