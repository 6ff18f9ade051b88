#include "platform/ErrorReport.h"

#include <SDL.h>

#include <cstdio>
#include <optional>

#include "platform/Application.h"
#include "platform/PlatformState.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"

namespace {
std::vector<std::string> Reported;
std::optional<std::string> LastMessage;
} // namespace

void NoteErrorFreeTick() {
    LastMessage.reset();
}

namespace {
// logLine: what standard error says instead of the message, when it says more.
void Report(const std::string& message, const std::string& logLine) {
    // A fault that repeats every tick would otherwise open a box every 10 ms.
    if (LastMessage == message) return;
    LastMessage = message;
    const std::string utf8 = Cp1250ToUtf8(message);
    if (!logLine.empty())
        std::fprintf(stderr, "%s%s\n", Application::MessagePrefix().c_str(),
                     Cp1250ToUtf8(logLine).c_str());
    auto* window = static_cast<SDL_Window*>(PlatformState::MainWindow());
    if (Application::Headless() || !window) {
        Reported.push_back(message);
        if (logLine.empty()) std::fprintf(stderr, "%s\n", utf8.c_str());
        return;
    }
    // Standard error keeps the message for a terminal or a log; the box is for the player.
    if (logLine.empty()) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", utf8.c_str());
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Game", utf8.c_str(), window) != 0)
        Reported.push_back(message);
}

} // namespace

void ReportError(const std::string& message) {
    Report(message, {});
}

void ReportError(const std::exception& error) {
    const auto* located = dynamic_cast<const EGameError*>(&error);
    Report(error.what(), located && !located->File.empty() ? located->Located() : std::string());
}

std::vector<std::string> TakeReportedErrors() {
    std::vector<std::string> result;
    result.swap(Reported);
    return result;
}
