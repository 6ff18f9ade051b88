// The screenshot key: the picture on screen saved as a PNG in the user's pictures folder.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class TSurface;

// $XDG_PICTURES_DIR when it names a folder, else the XDG_PICTURES_DIR of the desktop's
// user-dirs.dirs (in $XDG_CONFIG_HOME, else ~/.config), else ~/Pictures/kelvora; empty when none
// is known.
std::string ScreenshotFolder();
// The screen's 640 x 480 area of the back surface as a PNG, in the colours the window shows it
// in (black where the surface is smaller): what the screenshot key saves, and the runner's shot.
std::vector<uint8_t> ScreenPng(const TSurface& surface);
// "kelvora-YYYY-MM-DD-HHMMSS.png" of the local time.
std::string ScreenshotName(std::time_t when);
// Saves the screen's picture (ScreenPng) into the folder, made when missing, under a name not
// yet taken; the path, or a message, goes to stderr. Never throws: a failed
// screenshot must not stop the game.
bool SaveScreenshot(const TSurface& surface);
