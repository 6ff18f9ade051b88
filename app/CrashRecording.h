// The recording a crash leaves: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// the game kept so far is written with async-signal-safe calls only, the path and how to replay
// it go to standard error, and the program ends as the signal would have ended it.
#pragma once
#include <string>

class TGameRecorder;
class TGameReplay;

namespace CrashRecording {

// $XDG_STATE_HOME/kelvora/, else ~/.local/state/kelvora/, with a trailing '/'.
std::string Folder();
// From now on a fatal signal writes the recorder's game as crash-YYYY-MM-DD-HHMMSS.kvr into
// Folder(), and to alsoTo as well when it is not empty (the recording the player asked for);
// with alsoTo, SIGINT, SIGTERM and SIGHUP write it there before they end the program.
void Arm(const TGameRecorder& recorder, const std::string& alsoTo);
// During a replay a fatal signal says at which tick of the replay it came.
void ArmForReplay(const TGameReplay& replay);

} // namespace CrashRecording
