#include "platform/GraphicsProbe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr unsigned GLRenderer = 0x1F01; // GL_RENDERER
constexpr size_t MaxNameLength = 256;
// The child starts its work once the first picture is in the window, or after this long: a GL
// driver starting up beside the game would slow the game's own start.
constexpr int MaxHoldMs = 1000;

pid_t Child = -1;
int Pipe = -1;
// Closed to let the child begin.
int Go = -1;
std::string Name;
GraphicsProbe::TAnswer Result = GraphicsProbe::TAnswer::SoftwareOnly;

// In the child: the renderer name of a GL context on a hidden window, or nothing.
std::string AskRendererName() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return {};
    std::string name;
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    using TGetString = const unsigned char* (*)(unsigned);
    auto getString =
        context ? reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
    if (const unsigned char* text = getString ? getString(GLRenderer) : nullptr)
        name.assign(reinterpret_cast<const char*>(text));
    return name.substr(0, MaxNameLength);
}

void Finish(GraphicsProbe::TAnswer answer) {
    Result = answer;
    GraphicsProbe::Proceed();
    if (Pipe >= 0) close(Pipe);
    Pipe = -1;
    if (Child > 0) waitpid(Child, nullptr, 0);
    Child = -1;
}

} // namespace

bool GraphicsProbe::IsSoftwareRasteriser(std::string_view rendererName) {
    std::string lower(rendererName);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(rasteriser) != std::string::npos) return true;
    return false;
}

void GraphicsProbe::Start() {
    if (Child > 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    int hold[2];
    if (pipe2(hold, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (const int fd : {fds[0], fds[1], hold[0], hold[1]})
            close(fd);
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        close(hold[1]);
        pollfd go{hold[0], POLLIN, 0};
        poll(&go, 1, MaxHoldMs);
        const std::string name = AskRendererName();
        [[maybe_unused]] ssize_t written = write(fds[1], name.data(), name.size());
        // No exit handlers: they belong to the game, and the driver's state dies with us.
        _exit(0);
    }
    close(fds[1]);
    close(hold[0]);
    Child = pid;
    Pipe = fds[0];
    Go = hold[1];
    Name.clear();
    Result = TAnswer::Pending;
}

void GraphicsProbe::Proceed() {
    if (Go >= 0) close(Go);
    Go = -1;
}

GraphicsProbe::TAnswer GraphicsProbe::Answer() {
    while (Result == TAnswer::Pending) {
        pollfd ready{Pipe, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) return Result;
        char buffer[MaxNameLength];
        const ssize_t got = read(Pipe, buffer, sizeof buffer);
        if (got > 0 && Name.size() < MaxNameLength) {
            Name.append(buffer, static_cast<size_t>(got));
            continue;
        }
        // The end: the child has said all it will.
        Finish(!Name.empty() && !IsSoftwareRasteriser(Name) ? TAnswer::GraphicsCard
                                                            : TAnswer::SoftwareOnly);
    }
    return Result;
}

void GraphicsProbe::Stop() {
    if (Child > 0 && Result == TAnswer::Pending) kill(Child, SIGKILL);
    if (Child > 0) Finish(TAnswer::SoftwareOnly);
}
