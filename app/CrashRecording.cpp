/*
 * Saves the recorded game when a signal ends the program, and reports it on standard error. Arming
 * does in ordinary code what a handler may not do: it works out the paths and the UTC offset and
 * stores the recorder or replay in file-level variables. The handlers then read those, build their
 * texts in fixed buffers and raise the signal again to end the program. Only the address of the
 * recorder or replay is kept, so the object must live as long as a handler may use it.
 */
#include "app/CrashRecording.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Recorder.h"
#include "app/Replay.h"

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The signals that stop a game from outside: a recording asked for is written before it ends.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t PathBytes = 4096;
constexpr int64_t SecondsPerDay = 86400;

// Everything the handler needs is prepared before: it only reads these.
const TGameRecorder* Recorder = nullptr;
const TGameReplay* Replay = nullptr;
char Folder[PathBytes];
char AlsoTo[PathBytes];
// Seconds east of UTC, so 3600 for UTC+1; localtime_r may not be called in a handler. It stays 0,
// giving UTC names, if the conversion fails in Arm.
long UtcOffsetSeconds = 0;
#ifndef __EMSCRIPTEN__
// Room for the handler when the stack itself overflowed.
constexpr size_t SignalStackBytes = 64 * 1024;
alignas(16) char SignalStack[SignalStackBytes];
#endif

// A line put together without allocating, as the handler may.
struct TText {
    // Longer text is cut, not overrun. One of these takes 12 KB, and OnFatalSignal holds two of
    // them on the 64 KB signal stack.
    char Bytes[3 * PathBytes];
    size_t Size = 0;
    TText& Add(const char* text) {
        while (*text && Size + 1 < sizeof Bytes)
            Bytes[Size++] = *text++;
        Bytes[Size] = 0;
        return *this;
    }
    TText& Number(uint64_t value, int digits = 1) {
        char reversed[24];
        int n = 0;
        // Digits come out lowest first and are reversed below. Number(7, 2) stores '7', then '0'
        // because n is still under 2, and gives "07"; the do loop lets a plain 0 print as "0".
        do {
            reversed[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 || n < digits);
        while (n > 0 && Size + 1 < sizeof Bytes)
            Bytes[Size++] = reversed[--n];
        Bytes[Size] = 0;
        return *this;
    }
};

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a fatal signal";
    }
}

void Say(const TText& text) {
    size_t done = 0;
    while (done < text.Size) {
        // write may take only part of the text, so the rest is offered again; an error ends the
        // report, as nothing more can be done about it here.
        const ssize_t n = write(STDERR_FILENO, text.Bytes + done, text.Size - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// crash-YYYY-MM-DD-HHMMSS.kvr in local time, from the offset taken when the handler was armed.
void AddCrashName(TText& path) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t local = now.tv_sec + UtcOffsetSeconds;
    int64_t days = local / SecondsPerDay;
    int64_t seconds = local % SecondsPerDay;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder: -1 becomes
    // second 86399 of day -1.
    if (seconds < 0) {
        seconds += SecondsPerDay;
        --days;
    }
    // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
    days += 719468;
    // Days are now counted from 1 March of year 0, in eras of 400 years or 146097 days. For
    // 1970-01-01 that is day 719468: era 4, day 135080 of the era, year 369 of the era and day 306
    // of that year.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, which puts the leap day at the end of the year; five of them from
    // March make 153 days. Day 306 gives index 10, so January, day 1. January and February belong
    // to the next civil year: 369 + 1600 + 1 = 1970.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    path.Add("crash-").Number(static_cast<uint64_t>(year), 4).Add("-");
    path.Number(static_cast<uint64_t>(month), 2).Add("-").Number(static_cast<uint64_t>(day), 2);
    path.Add("-").Number(static_cast<uint64_t>(seconds / 3600), 2);
    path.Number(static_cast<uint64_t>(seconds / 60 % 60), 2);
    path.Number(static_cast<uint64_t>(seconds % 60), 2).Add(".kvr");
}

// Creates every folder of the path up to its last '/'.
void MakeFolders(char* path) {
    // Starts after the first character, so a leading '/' is not taken for an empty name. "/a/b/"
    // makes "/a", then "/a/b". Failures of mkdir are ignored: the folder mostly exists already,
    // and a real failure shows when the file is opened.
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        mkdir(path, 0700);
        *p = '/';
    }
}

bool WriteRecording(const char* path, int signal) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = Recorder->WriteAfterSignal(fd, signal);
    // close comes first in the test so that the file is closed even after a failed write, and an
    // error reported only at closing counts as a failure too.
    return close(fd) == 0 && written;
}

void OnFatalSignal(int signal) {
    TText text;
    if (Recorder) {
        TText path;
        path.Add(Folder);
        MakeFolders(path.Bytes);
        AddCrashName(path);
        text.Add(ProgramName).Add(": ").Add(SignalName(signal)).Add(" during tick ");
        text.Number(Recorder->Ticks()).Add(".\n");
        if (WriteRecording(path.Bytes, signal)) {
            text.Add("The game up to it is recorded in ").Add(path.Bytes).Add("\n");
            text.Add("Replay it with: ").Add(ProgramName).Add(" --replay ").Add(path.Bytes);
            text.Add("\n(or without a window: runner --replay ").Add(path.Bytes).Add(")\n");
        } else {
            text.Add("No recording could be written to ").Add(path.Bytes).Add("\n");
        }
        if (AlsoTo[0] && WriteRecording(AlsoTo, signal))
            text.Add("and the recording asked for is in ").Add(AlsoTo).Add("\n");
    } else if (Replay) {
        text.Add(ProgramName).Add(": ").Add(SignalName(signal)).Add(" during tick ");
        text.Number(Replay->Ticks()).Add(" of the replay\n");
    }
    Say(text);
    // The handler was reset on entry: the signal now ends the program as it would have.
    raise(signal);
}

void OnStopSignal(int signal) {
    TText text;
    text.Add(ProgramName).Add(": ").Add(SignalName(signal)).Add(" during tick ");
    text.Number(Recorder->Ticks());
    // Only the file the player asked for is written; a stop from outside leaves no crash-named
    // recording.
    if (WriteRecording(AlsoTo, signal))
        text.Add("; the game so far is recorded in ").Add(AlsoTo).Add("\n");
    else
        text.Add("; the recording could not be written to ").Add(AlsoTo).Add("\n");
    Say(text);
    raise(signal);
}

template <size_t N> void Install(void (*handler)(int), const int (&signals)[N]) {
#ifndef __EMSCRIPTEN__
    // The browser has no alternate signal stack: its faults end the page's script, not in signals.
    stack_t stack{};
    stack.ss_sp = SignalStack;
    stack.ss_size = sizeof SignalStack;
    sigaltstack(&stack, nullptr);
#endif
    struct sigaction action {};
    action.sa_handler = handler;
    // SA_RESETHAND restores the default action on entry, so the handler's own raise ends the
    // program, and the same fault inside the handler does too instead of looping. SA_NODEFER keeps
    // the signal unblocked, so that raise acts at once. SA_ONSTACK runs the handler on
    // SignalStack.
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : signals)
        sigaction(signal, &action, nullptr);
}

void CopyPath(const std::string& from, char* to) {
    const size_t size = from.size() < PathBytes - 1 ? from.size() : PathBytes - 1;
    from.copy(to, size);
    to[size] = 0;
}

} // namespace

std::string CrashRecording::Folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/" + ProgramName + "/";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/state/" + ProgramName + "/";
    return "./";
}

void CrashRecording::Arm(const TGameRecorder& recorder, const std::string& alsoTo) {
    // Inside this function Folder is the namespace's function; ::Folder is the buffer the handler
    // reads.
    CopyPath(Folder(), ::Folder);
    std::error_code ec;
    // A relative path would otherwise be taken from whatever the working folder is when the signal
    // comes. An empty one stays empty, which switches the second file off.
    CopyPath(alsoTo.empty() ? alsoTo : std::filesystem::absolute(alsoTo, ec).string(), AlsoTo);
    const time_t now = std::time(nullptr);
    tm local{};
    if (localtime_r(&now, &local)) UtcOffsetSeconds = local.tm_gmtoff;
    // Set before the handlers are installed, so a signal arriving right afterwards finds
    // everything ready.
    Recorder = &recorder;
    Replay = nullptr;
    Install(OnFatalSignal, FatalSignals);
    if (AlsoTo[0]) Install(OnStopSignal, StopSignals);
}

void CrashRecording::ArmForReplay(const TGameReplay& replay) {
    Recorder = nullptr;
    Replay = &replay;
    Install(OnFatalSignal, FatalSignals);
}
