// Keeps the game as it is played as a recording: what every tick read, in memory. Bounded for
// the crash recording (the oldest ticks go first, the header stays), whole when the player
// asked for a file. The crash handler writes it without allocating or locking.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/Main.h"
#include "app/Recording.h"
#include "platform/Input.h"

class TSurface;

class TGameRecorder : public TFormTap, public TInputPollTap {
public:
    // The bytes of ticks kept: the crash recording's bound (also that of a recording streamed
    // into a file, which holds the rest), and the far one of a recording kept whole in memory
    // until FileBytes (about a hundred hours of play).
    static constexpr size_t CrashRecordingBytes = size_t{8} << 20;
    static constexpr size_t RequestedRecordingBytes = size_t{256} << 20;
    static constexpr size_t ChunkBytes = size_t{64} << 10;
    // A recording asked for holds the checksum of every 500th tick's picture (5 s of play),
    // and one written as the game goes gets its blocks as often.
    static constexpr uint64_t PictureCheckTicks = 500;
    static constexpr uint64_t StreamTicks = 500;

    TGameRecorder(TRecordingHeader header, size_t maxBytes);
    ~TGameRecorder();
    TGameRecorder(const TGameRecorder&) = delete;
    TGameRecorder& operator=(const TGameRecorder&) = delete;

    bool TickStarting(TF& form) override;
    void TickEnded(TF& form) override;
    bool PlayerKeyDown(TF& form, uint16_t key, TShiftState shift) override;
    bool PlayerKeyPress(char key) override;
    void FocusChanged(bool focused) override;
    void Polled(TInputPoll& poll) override;
    void GameClosing(TF& form) override;

    // The parts of the frame step, for callers without a form (the benchmark).
    void TickStarting(const TTickStart& start);
    void Polled(const TPollResult& poll);
    void TickEnded();
    void Record(const TRecord& event);
    // A data file the game read; the header lists each once per content.
    void FileRead(const std::string& name, const std::vector<uint8_t>& bytes);

    uint64_t Ticks() const { return FTicks; }
    TLastPicture LastPicture;
    // False once a requested recording reached its bound: later ticks are not kept.
    bool Complete() const { return !FOverflowed; }
    size_t KeptBytes() const;
    // Async-signal-safe: the ticks the bounded ring dropped from the front.
    uint64_t DroppedTicks() const;
    // The whole kept recording as a file of a game that closed on the picture given.
    std::vector<uint8_t> FileBytes(std::optional<uint32_t> lastPicture);
    // Async-signal-safe: writes the kept recording to fd as a game that the signal stopped.
    bool WriteAfterSignal(int fd, int signal) const;

    // From now on the recording is also written into fd as the game goes (and holds picture
    // checks): the file's start and header now, then the blocks of every StreamTicks ticks and
    // each data file as it is read, so that what was played survives any end of the program.
    // False, with errno, when the start cannot be written.
    bool StreamTo(int fd);
    bool Streaming() const { return FStreamFd >= 0; }
    // The rest of the stream and its end on the picture given; false, with errno, when a write
    // failed at any time (what was written before stays).
    bool FinishStream(std::optional<uint32_t> lastPicture);
    // Async-signal-safe: the rest of the stream and, unless signal is 0 (the program exits
    // unasked, its display lost), an end block for the tick the signal stopped.
    bool FinishStreamAfterSignal(int signal) const;
    // The error that stopped the stream, 0 while it goes.
    int StreamError() const { return FStreamError; }
    off_t StreamedBytes() const { return FStreamedBytes; }

private:
    struct TChunk {
        std::unique_ptr<uint8_t[]> Data;
        std::atomic<uint32_t> Used{0};
        // Its place among all the chunks the recording started, from 0, and its first tick.
        std::atomic<uint64_t> Serial{0};
        std::atomic<uint64_t> FirstTick{0};
    };
    void Put(const TRecord& record);
    void FlushQuiet();
    void CloseOpenTick();
    void StartChunk();
    void RebuildHeader();
    // The records not in a chunk yet, and the blocks of chunks from serial on, then an end.
    bool WriteTail(int fd, uint64_t fromChunk, int signal, bool withEnd) const;
    void StreamBlocks();
    bool StreamWrite(const std::vector<uint8_t>& bytes);

    TRecordingHeader FHeader;
    // Two serialised headers: the signal handler takes the published one while the other is
    // rebuilt.
    std::vector<uint8_t> FHeaderBytes[2];
    std::atomic<int> FHeaderIndex{0};
    std::unique_ptr<TChunk[]> FChunks;
    size_t FCapacity;
    bool FDropOldest;
    bool FOverflowed = false;
    // The ring of chunks in use: from FFirst, FCount of them; the last is being filled.
    std::atomic<size_t> FFirst{0};
    std::atomic<size_t> FCount{0};
    // Chunks started since the recording began.
    uint64_t FStarted = 0;
    // The stream: its descriptor, the chunks written whole into it, whether a write is under
    // way (a signal then finds a block cut short), and the first error, after which it stops.
    int FStreamFd = -1;
    std::atomic<uint64_t> FStreamedChunks{0};
    std::atomic<bool> FStreamWriting{false};
    off_t FStreamedBytes = 0;
    int FStreamError = 0;
    size_t FStreamedFiles = 0;
    bool FPictureChecks;
    TRecordEncoder FEncoder;
    uint64_t FEncodedTicks = 0; // ticks whose records are in the chunks
    uint64_t FTicks = 0;        // and those still pending below
    // Quiet ticks not written yet, and a tick begun like the last that may turn out quiet.
    std::atomic<uint32_t> FQuiet{0};
    std::atomic<bool> FOpenQuiet{false};
};

// Watches the data files the game reads into the recorder's header; none stops watching.
void WatchDataReads(TGameRecorder* recorder);

// The header of a game started now: this version, the language, full screen or not, and the
// settings file as it is in the settings folder.
TRecordingHeader StartHeader(const std::string& language, bool fullScreen);
// Starts the recording the player asked for in fileName ("-": standard output) before the game
// starts; "" or why it cannot be written there.
std::string StartRequestedRecording(TGameRecorder& recorder, const std::string& fileName);
// Ends it at the end of the game with its last picture; what was written goes to standard
// error.
void WriteRequestedRecording(TGameRecorder& recorder, const TSurface& lastPicture,
                             const std::string& fileName);
