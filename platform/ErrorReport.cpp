#include "platform/ErrorReport.h"

#include <SDL.h>

#include <cstdio>
#include <optional>

#include "platform/Application.h"
#include "platform/PlatformState.h"
#include "platform/core/Cp1250.h"

namespace {
std::vector<std::string> Reported;
std::optional<std::string> LastMessage;
} // namespace

void NoteErrorFreeTick() {
    LastMessage.reset();
}

void ReportError(const std::string& message) {
    // A fault that repeats every tick would otherwise open a box every 10 ms.
    if (LastMessage == message) return;
    LastMessage = message;
    const std::string utf8 = Cp1250ToUtf8(message);
    auto* window = static_cast<SDL_Window*>(PlatformState::MainWindow());
    if (Application::Headless() || !window) {
        Reported.push_back(message);
        std::fprintf(stderr, "%s\n", utf8.c_str());
        return;
    }
    // Standard error keeps the message for a terminal or a log; the box is for the player.
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", utf8.c_str());
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Game", utf8.c_str(), window) != 0)
        Reported.push_back(message);
}

std::vector<std::string> TakeReportedErrors() {
    std::vector<std::string> result;
    result.swap(Reported);
    return result;
}
