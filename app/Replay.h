// Plays a recording into the form: every tick gets the recorded pointer, left button, frame
// rate and poll, the recorded keys arrive between the ticks as they did, and the player's own
// input does not reach the game (Escape stops the replay).
#pragma once
#include <cstdint>
#include <string>

#include "app/Main.h"
#include "app/Recording.h"
#include "platform/Input.h"

class TSurface;

class TGameReplay : public TFormTap, public TInputPollTap {
public:
    explicit TGameReplay(const TRecording& recording) : FRecording(recording), FNext(recording) {}

    // Attaches to the form's ticks and polls.
    void Attach(TF& form);

    bool TickStarting(TF& form) override;
    void TickEnded(TF&) override {}
    bool PlayerKeyDown(TF& form, uint16_t key, TShiftState shift) override;
    bool PlayerKeyPress(char) override { return false; }
    void FocusChanged(bool) override {}
    void GameClosing(TF& form) override;
    void Polled(TInputPoll& poll) override;

    // Ticks played so far; the one running counts.
    uint64_t Ticks() const { return FTicks; }
    bool StoppedByPlayer() const { return FStopped; }
    // Empty while the game does what the recorded one did.
    const std::string& Divergence() const { return FDivergence; }

    // What to say when the replay has ended, and the exit status: 0 when it ended on the
    // recorded picture (or was stopped, or the recording holds no picture), 1 otherwise.
    int Report(const TSurface& lastPicture, std::string& text) const;

private:
    void Apply(TF& form, const TTickStart& start, const TPollResult* poll);
    void Diverge(const std::string& what);

    const TRecording& FRecording;
    TRecordCursor FNext;
    uint32_t FQuietLeft = 0;
    TRecord FQuiet;
    uint64_t FTicks = 0;
    bool FExpectPoll = false;
    TPollResult FPoll;
    bool FStopped = false;
    std::string FDivergence;
    TLastPicture FLastPicture;
};

// Reads the recording in fileName; a message says why it cannot be read.
TRecording LoadRecording(const std::string& fileName);
// What keeps the recording from being replayed here, by this version in this language with
// this data; empty when nothing does.
std::string ReplayObstacle(const TRecording& recording, const std::string& language);

// The start the recorded game had, while the replay runs: a private settings folder that holds
// the recorded Config.ini (so that no settings are saved over the player's), and the recorded
// state of the pseudo-random generator.
class TReplayStart {
public:
    explicit TReplayStart(const TRecordingHeader& header);
    ~TReplayStart();
    TReplayStart(const TReplayStart&) = delete;
    TReplayStart& operator=(const TReplayStart&) = delete;

private:
    std::string FFolder;
    std::string FPlayersFolder;
};
