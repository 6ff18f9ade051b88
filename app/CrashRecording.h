// The recording a crash leaves: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGQUIT, SIGSYS, SIGXCPU) the game kept so far is written with async-signal-safe calls only,
// the path and how to replay it go to standard error, and the program ends as the signal would
// have ended it.
#pragma once
#include <cstdint>
#include <string>

class TGameRecorder;
class TGameReplay;

namespace CrashRecording {

// $XDG_STATE_HOME/kelvora/, else ~/.local/state/kelvora/, else (without a home) ./, with a
// trailing '/'.
std::string Folder();
// From now on a fatal signal writes the recorder's game as a new
// crash-YYYY-MM-DD-HHMMSS.uuuuuu-PID.kvr into Folder() (the oldest beyond the last few dozen
// are removed now), and finishes the recording the recorder streams into alsoTo (a name for the
// messages; empty: none), which every other signal that ends a program finishes too.
void Arm(const TGameRecorder& recorder, const std::string& alsoTo);
// During a replay a fatal signal says at which tick of the replay it came.
void ArmForReplay(const TGameReplay& replay);
// The recorder or replay is going: the handlers leave it alone.
void Disarm();
// The browser has no signals: a trap of the game's code ends the page's script instead, and the
// page calls this. Writes and announces the crash recording as the handler of SIGNAL does; the
// file written, or "" when none was.
std::string AfterTrap(int signal);

// A moment as the crash recording's name gives it, computed without the C library (which a
// signal handler may not call): the calendar date and time of seconds since 1970-01-01 00:00,
// in the proleptic Gregorian calendar.
struct TCivilTime {
    int64_t Year = 0;
    int Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    friend bool operator==(const TCivilTime&, const TCivilTime&) = default;
};
TCivilTime CivilTime(int64_t seconds);

// Armed for the life of the object.
class TArmed {
public:
    TArmed(const TGameRecorder& recorder, const std::string& alsoTo) { Arm(recorder, alsoTo); }
    ~TArmed() { Disarm(); }
    TArmed(const TArmed&) = delete;
    TArmed& operator=(const TArmed&) = delete;
};

} // namespace CrashRecording
