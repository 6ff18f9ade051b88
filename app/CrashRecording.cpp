#include "app/CrashRecording.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/CommandLine.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "platform/core/Locations.h"

namespace {

// The signals that end a program with a core: the game so far is kept as a crash recording.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGXCPU};
// The others that end it by default: a recording asked for is finished before it ends.
constexpr int StopSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGPIPE, SIGUSR1, SIGUSR2,
                               SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int MaxSignal = 65;
// Crash recordings kept in their folder: the oldest go when a game starts.
constexpr size_t KeptCrashRecordings = 50;
constexpr const char* CrashPrefix = "crash-";
constexpr const char* CrashSuffix = ".kvr";
constexpr size_t PathBytes = 4096;
constexpr int64_t SecondsPerDay = 86400;

// Everything the handler needs is prepared before: it only reads these.
const TGameRecorder* Recorder = nullptr;
const TGameReplay* Replay = nullptr;
char Folder[PathBytes];
char AlsoTo[PathBytes];
// What each caught signal did before, so that a fault is handed on (to AddressSanitizer's
// report in the sanitizer build) once the recording is kept.
struct sigaction Previous[MaxSignal];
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
    case SIGQUIT:
        return "SIGQUIT";
    case SIGSYS:
        return "SIGSYS";
    case SIGXCPU:
        return "SIGXCPU";
    case SIGPIPE:
        return "SIGPIPE";
    case SIGUSR1:
        return "SIGUSR1";
    case SIGUSR2:
        return "SIGUSR2";
    case SIGALRM:
        return "SIGALRM";
    default:
        return "a signal";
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

// Not an errno: the crash folder belongs to another user.
constexpr int NotOwnFolder = -1;

// Why a write failed, without strerror (which is not async-signal-safe).
const char* WriteFailure(int error) {
    switch (error) {
    case NotOwnFolder:
        return "the folder is not the user's own";
    case EFBIG:
        return "the file size limit (ulimit -f) stops it";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "the file system is read-only";
    case EEXIST:
        return "something else stands at its name";
    case ELOOP:
        return "a link stands at its name";
    case ENOTDIR:
    case ENOENT:
        return "its folder cannot be made";
    case EPIPE:
        return "nothing reads from it any more";
    default:
        return "it cannot be written";
    }
}

// crash-YYYY-MM-DD-HHMMSS.uuuuuu-PID.kvr in local time, from the offset taken when the handler
// was armed: the microseconds and the process keep the names of games that crash at once apart.
void AddCrashName(TText& path) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const CrashRecording::TCivilTime t = CrashRecording::CivilTime(now.tv_sec + UtcOffsetSeconds);
    path.Add("crash-").Number(static_cast<uint64_t>(t.Year), 4).Add("-");
    path.Number(static_cast<uint64_t>(t.Month), 2).Add("-").Number(static_cast<uint64_t>(t.Day), 2);
    path.Add("-").Number(static_cast<uint64_t>(t.Hour), 2);
    path.Number(static_cast<uint64_t>(t.Minute), 2);
    path.Number(static_cast<uint64_t>(t.Second), 2).Add(".");
    path.Number(static_cast<uint64_t>(now.tv_nsec / 1000), 6).Add("-");
    path.Number(static_cast<uint64_t>(getpid())).Add(CrashSuffix);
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

// The crash folder, when it is a folder of the user's own: a recording is never written where
// someone else decides what the name leads to.
int OpenOwnFolder(char* path, int& error) {
    MakeFolders(path);
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (folder < 0 || fstat(folder, &st) != 0 || st.st_uid != geteuid()) {
        error = folder < 0 ? errno : NotOwnFolder;
        if (folder >= 0) close(folder);
        return -1;
    }
    return folder;
}

// Writes a new file, never one that was there (nor through a link planted at its name); one
// that could not be written whole is removed.
bool WriteCrashRecording(const char* folderPath, const char* name, int signal, int& error) {
    char folderCopy[PathBytes];
    size_t i = 0;
    for (; folderPath[i] && i + 1 < sizeof folderCopy; ++i)
        folderCopy[i] = folderPath[i];
    folderCopy[i] = 0;
    const int folder = OpenOwnFolder(folderCopy, error);
    if (folder < 0) return false;
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        close(folder);
        return false;
    }
    errno = 0;
    bool written = Recorder->WriteAfterSignal(fd, signal);
    error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) unlinkat(folder, name, 0);
    close(folder);
    return written;
}

void HandOn(int signal, const siginfo_t* info) {
    // A fault the processor raised comes again when the handler returns, now to whoever
    // handled it before; one sent (raise, kill) is sent again to end the program as it would
    // have.
    sigaction(signal, &Previous[signal], nullptr);
    if (info && info->si_code > 0 &&
        (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL))
        return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Writes may meet a full pipe reader gone or the file size limit: they fail instead of
// ending the program before it says what happened.
void IgnoreWhileWriting() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void AddRequestedRecording(TText& text, int signal) {
    if (!AlsoTo[0]) return;
    if (Recorder->FinishStreamAfterSignal(signal))
        text.Add("The recording asked for is finished in ").Add(AlsoTo).Add("\n");
    else
        text.Add("The recording asked for in ")
            .Add(AlsoTo)
            .Add(" ends with its last block written before the signal\n");
}

// Writes the game kept so far as a crash recording and says where: false when none was
// written, NAME then its file's name in Folder.
bool RecordCrash(int signal, TText& name) {
    TText text;
    bool written = false;
    if (Recorder) {
        AddCrashName(name);
        text.Add(ProgramName).Add(": ").Add(SignalName(signal)).Add(" during tick ");
        text.Number(Recorder->Ticks()).Add(".\n");
        int error = 0;
        written = WriteCrashRecording(Folder, name.Bytes, signal, error);
        if (written) {
            text.Add("The game up to it is recorded in ").Add(Folder).Add(name.Bytes).Add("\n");
            if (Recorder->DroppedTicks() > 0) {
                text.Add("Its first ").Number(Recorder->DroppedTicks());
                text.Add(" ticks were dropped (the last 8 MB of a game are kept): it can be read "
                         "but not replayed\n");
            } else {
                text.Add("Replay it with: ").Add(ProgramName).Add(" --replay ");
                text.Add(Folder).Add(name.Bytes).Add("\n");
            }
        } else {
            text.Add("No recording could be kept in ").Add(Folder).Add(": ");
            text.Add(WriteFailure(error)).Add("\n");
        }
        AddRequestedRecording(text, signal);
    } else if (Replay) {
        text.Add(ProgramName).Add(": ").Add(SignalName(signal)).Add(" during tick ");
        text.Number(Replay->Ticks()).Add(" of the replay\n");
    }
    Say(text);
    return written;
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    IgnoreWhileWriting();
    TText name;
    RecordCrash(signal, name);
    HandOn(signal, info);
}

void OnStopSignal(int signal, siginfo_t* info, void*) {
    IgnoreWhileWriting();
    TText text;
    text.Add(ProgramName).Add(": ").Add(SignalName(signal)).Add(" during tick ");
    text.Number(Recorder->Ticks());
    if (Recorder->FinishStreamAfterSignal(signal))
        text.Add("; the game so far is recorded in ").Add(AlsoTo).Add("\n");
    else
        text.Add("; the recording in ")
            .Add(AlsoTo)
            .Add(" ends with its last block written before it\n");
    Say(text);
    HandOn(signal, info);
}

// The program ends unasked (the display went away and the library exits): what the stream has
// not written yet is written, without an end block.
void OnExit() {
    if (!Recorder || !Recorder->Streaming()) return;
    TText text;
    text.Add(ProgramName).Add(": the program ends unasked during tick ").Number(Recorder->Ticks());
    if (Recorder->FinishStreamAfterSignal(0))
        text.Add("; the game so far is recorded in ").Add(AlsoTo).Add("\n");
    else
        text.Add("; the recording in ").Add(AlsoTo).Add(" ends with its last block written\n");
    Say(text);
}

template <size_t N> void Install(void (*handler)(int, siginfo_t*, void*), const int (&signals)[N]) {
#ifndef __EMSCRIPTEN__
    // The browser has no alternate signal stack: its faults end the page's script, not in signals.
    stack_t stack{};
    stack.ss_sp = SignalStack;
    stack.ss_size = sizeof SignalStack;
    sigaltstack(&stack, nullptr);
#endif
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : signals) {
        struct sigaction before {};
        sigaction(signal, &action, &before);
        // Armed again (a second game in one process): what came before stays the first's.
        if (before.sa_sigaction != handler) Previous[signal] = before;
    }
}

// Keeps the newest crash recordings, room for one more among KeptCrashRecordings: regular
// files of the user's own, by their names, which sort by time.
void PruneCrashRecordings(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat st;
        if (name.rfind(CrashPrefix, 0) == 0 && name.size() > std::strlen(CrashSuffix) &&
            name.compare(name.size() - std::strlen(CrashSuffix), std::string::npos, CrashSuffix) ==
                0 &&
            lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            names.push_back(name);
    }
    if (names.size() < KeptCrashRecordings) return;
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i + KeptCrashRecordings - 1 < names.size(); ++i)
        std::filesystem::remove(folder + names[i], ec);
}

void CopyPath(const std::string& from, char* to) {
    const size_t size = from.size() < PathBytes - 1 ? from.size() : PathBytes - 1;
    from.copy(to, size);
    to[size] = 0;
}

} // namespace

std::string CrashRecording::Folder() {
    const std::string state = Locations::UserFolder("XDG_STATE_HOME", ".local/state");
    // Without a home, the working folder.
    return state.empty() ? "./" : state + "/" + ProgramName + "/";
}

void CrashRecording::Arm(const TGameRecorder& recorder, const std::string& alsoTo) {
    std::error_code ec;
    // Absolute, so that the advice printed works from any folder.
    std::string folder = std::filesystem::absolute(Folder(), ec).string();
    if (ec) folder = Folder();
    CopyPath(folder, ::Folder);
    PruneCrashRecordings(folder);
    CopyPath(alsoTo, AlsoTo);
    const time_t now = std::time(nullptr);
    tm local{};
    if (localtime_r(&now, &local)) UtcOffsetSeconds = local.tm_gmtoff;
    Recorder = &recorder;
    Replay = nullptr;
    Install(OnFatalSignal, FatalSignals);
    if (AlsoTo[0]) Install(OnStopSignal, StopSignals);
    // A write past the file size limit fails and is reported, instead of ending the game.
    signal(SIGXFSZ, SIG_IGN);
    static const bool exitHooked = std::atexit(OnExit) == 0;
    (void)exitHooked;
}

void CrashRecording::Disarm() {
    Recorder = nullptr;
    Replay = nullptr;
}

void CrashRecording::ArmForReplay(const TGameReplay& replay) {
    Recorder = nullptr;
    Replay = &replay;
    Install(OnFatalSignal, FatalSignals);
}

CrashRecording::TCivilTime CrashRecording::CivilTime(int64_t seconds) {
    int64_t days = seconds / SecondsPerDay;
    int64_t rest = seconds % SecondsPerDay;
    if (rest < 0) {
        rest += SecondsPerDay;
        --days;
    }
    // Days since 1970-01-01 to a civil date, counted in eras of 400 years from 0000-03-01.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    TCivilTime t;
    t.Day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.Month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    t.Year = yearOfEra + era * 400 + (t.Month <= 2 ? 1 : 0);
    t.Hour = static_cast<int>(rest / 3600);
    t.Minute = static_cast<int>(rest / 60 % 60);
    t.Second = static_cast<int>(rest % 60);
    return t;
}

std::string CrashRecording::AfterTrap(int signal) {
    TText name;
    return RecordCrash(signal, name) ? std::string(::Folder) + name.Bytes : std::string();
}
