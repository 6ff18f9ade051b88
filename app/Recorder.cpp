/*
 * Turns what the game reads as it is played into encoded records, gathered in a ring of fixed-size
 * chunks. The tick, poll and event calls feed Put, where FEncoder writes a record as its
 * difference from the state before; ticks that bring nothing new are first only counted. The
 * chunks leave as a vector from FileBytes, block by block into a descriptor while the game runs,
 * or from a signal handler through WriteTail. What the handler picks up is mostly published by
 * release stores, made after the data they stand for. StreamTo has to come before FinishStream.
 */
#include "app/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "app/CommandLine.h"
#include "engine/Random.h"
#include "platform/Mouse.h"
#include "platform/Surface.h"
#include "platform/Timer.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"
#include "platform/core/SaveFile.h"

namespace {

TGameRecorder* WatchingRecorder = nullptr;
// A settings file larger than this is no settings file the game wrote.
constexpr size_t MaxSettingsBytes = 64 * 1024;

void NoteRead(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (WatchingRecorder) WatchingRecorder->FileRead(name, bytes);
}

bool WriteU32(int fd, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteFully(fd, bytes, 4);
}

// Writes the same frame as AppendBlock, but straight to fd and from two pieces, so that pending
// records can follow a chunk without being joined to it in memory. The length covers both pieces.
// The checksum of data is the starting value for tail, which gives the checksum of the two run
// together.
bool WriteBlock(int fd, uint8_t kind, const uint8_t* data, size_t size, const uint8_t* tail,
                size_t tailSize) {
    const uint32_t crc = Crc32(tail, tailSize, Crc32(data, size));
    return WriteFully(fd, &kind, 1) && WriteU32(fd, static_cast<uint32_t>(size + tailSize)) &&
           WriteFully(fd, data, size) && WriteFully(fd, tail, tailSize) && WriteU32(fd, crc);
}

} // namespace

// The bound becomes whole chunks, at least one: 8 MiB gives 128 chunks of 64 KiB. It also picks
// the behaviour: up to CrashRecordingBytes a full ring drops its oldest chunk, above that a full
// ring ends the recording. FPictureChecks is set from FDropOldest and relies on that member being
// declared before it.
TGameRecorder::TGameRecorder(TRecordingHeader header, size_t maxBytes)
    : FHeader(std::move(header)), FCapacity(std::max<size_t>(1, maxBytes / ChunkBytes)),
      FDropOldest(maxBytes <= CrashRecordingBytes), FPictureChecks(!FDropOldest) {
    FChunks = std::make_unique<TChunk[]>(FCapacity);
    RebuildHeader();
}

// Leaves the watching alone when it is for another recorder; otherwise NoteRead would go on
// calling into a destroyed one.
TGameRecorder::~TGameRecorder() {
    if (WatchingRecorder == this) WatchDataReads(nullptr);
}

// Builds into the slot that is not published, then switches the index. A handler that interrupts
// the encoding still finds the former header whole.
void TGameRecorder::RebuildHeader() {
    const int next = 1 - FHeaderIndex.load(std::memory_order_relaxed);
    FHeaderBytes[next] = EncodeHeaderBlock(FHeader);
    FHeaderIndex.store(next, std::memory_order_release);
}

void TGameRecorder::FileRead(const std::string& name, const std::vector<uint8_t>& bytes) {
    const TRecordedFile file{name, bytes.size(), Crc32(bytes.data(), bytes.size())};
    if (std::find(FHeader.Files.begin(), FHeader.Files.end(), file) != FHeader.Files.end()) return;
    FHeader.Files.push_back(file);
    RebuildHeader();
    if (!Streaming()) return;
    // The header in the stream is already written and cannot grow, so the new entries go into a
    // block of their own. With three files streamed and a fourth read, the block holds just the
    // fourth.
    StreamWrite(EncodeFilesBlock(std::vector<TRecordedFile>(
        FHeader.Files.begin() + static_cast<ptrdiff_t>(FStreamedFiles), FHeader.Files.end())));
    FStreamedFiles = FHeader.Files.size();
}

void TGameRecorder::StartChunk() {
    size_t count = FCount.load(std::memory_order_relaxed);
    if (count == FCapacity) {
        if (!FDropOldest) {
            FOverflowed = true;
            return;
        }
        // The oldest leaves the ring before it is written over.
        const size_t first = FFirst.load(std::memory_order_relaxed);
        FCount.store(--count, std::memory_order_release);
        FFirst.store((first + 1) % FCapacity, std::memory_order_release);
    }
    // The slot after the newest chunk. In a full ring of 128 with FFirst at 0, the drop leaves
    // first at 1 and count at 127, and (1 + 127) % 128 is slot 0, the one just given up.
    TChunk& chunk = FChunks[(FFirst.load(std::memory_order_relaxed) + count) % FCapacity];
    if (!chunk.Data) chunk.Data = std::make_unique<uint8_t[]>(ChunkBytes);
    // A chunk starts with the encoder's full state, since its records are differences and the
    // chunks before it may be dropped.
    const size_t used = FEncoder.Sync(FEncodedTicks, chunk.Data.get());
    chunk.Used.store(static_cast<uint32_t>(used), std::memory_order_release);
    chunk.Serial.store(FStarted++, std::memory_order_release);
    chunk.FirstTick.store(FEncodedTicks, std::memory_order_release);
    // The count grows last: a handler must not find a chunk whose buffer and Used are not set yet.
    FCount.store(count + 1, std::memory_order_release);
}

// Appends one record to the newest chunk, and starts another when there is none, when it is
// closed, or when the longest possible record might not fit. After an overflow, records are
// dropped silently.
void TGameRecorder::Put(const TRecord& record) {
    if (FOverflowed) return;
    const size_t count = FCount.load(std::memory_order_relaxed);
    TChunk* chunk = count
                        ? &FChunks[(FFirst.load(std::memory_order_relaxed) + count - 1) % FCapacity]
                        : nullptr;
    // A chunk that went into the stream is closed: the records after it make a block of their own.
    if (!chunk || chunk->Serial.load(std::memory_order_relaxed) < FStreamedChunks.load() ||
        chunk->Used.load(std::memory_order_relaxed) + TRecordEncoder::MaxRecordBytes > ChunkBytes) {
        StartChunk();
        if (FOverflowed) return;
        chunk = &FChunks[(FFirst.load(std::memory_order_relaxed) +
                          FCount.load(std::memory_order_relaxed) - 1) %
                         FCapacity];
    }
    const uint32_t used = chunk->Used.load(std::memory_order_relaxed);
    const size_t written = FEncoder.Put(record, chunk->Data.get() + used);
    chunk->Used.store(used + static_cast<uint32_t>(written), std::memory_order_release);
    FEncodedTicks += TicksOf(record);
}

// Turns the counted quiet ticks into one record: 300 of them take three bytes, the opcode and a
// two-byte number.
void TGameRecorder::FlushQuiet() {
    const uint32_t quiet = FQuiet.load(std::memory_order_relaxed);
    if (quiet == 0) return;
    TRecord run;
    run.Kind = TRecordKind::Quiet;
    run.Count = quiet;
    Put(run);
    FQuiet.store(0, std::memory_order_release);
}

// Writes the open tick as a record of its own when it cannot join the quiet run. The run goes
// first because its ticks came earlier. LastTick() is the right value, since a tick is held open
// just when it equals that.
void TGameRecorder::CloseOpenTick() {
    if (!FOpenQuiet.load(std::memory_order_relaxed)) return;
    FlushQuiet();
    TRecord tick;
    tick.Tick = FEncoder.LastTick();
    Put(tick);
    FOpenQuiet.store(false, std::memory_order_release);
}

// Writes the new tick or, when it starts just like the last one, holds it back until a poll or
// another call shows whether it is quiet.
void TGameRecorder::TickStarting(const TTickStart& start) {
    CloseOpenTick();
    // A game played past what a recording holds keeps the ticks up to there.
    if (FTicks >= MaxRecordedTicks) {
        // Has to come before the flag is set, as Put ignores records after an overflow.
        FlushQuiet();
        FOverflowed = true;
        return;
    }
    ++FTicks;
    if (start == FEncoder.LastTick()) {
        FOpenQuiet.store(true, std::memory_order_release);
        return;
    }
    FlushQuiet();
    TRecord tick;
    tick.Tick = start;
    Put(tick);
}

// A tick is quiet when it started like the one before it, and its poll found the states of the
// last poll with the pointer and button the tick itself saw. Then the count goes up by one and no
// record is written.
void TGameRecorder::Polled(const TPollResult& poll) {
    if (FOverflowed) return;
    const TTickStart& tick = FEncoder.LastTick();
    if (FOpenQuiet.load(std::memory_order_relaxed) &&
        poll == TPollResult{FEncoder.LastPoll().States, tick.Pointer, tick.LeftButton}) {
        // The run grows before the open tick closes, so that a signal between the two sees
        // the tick once.
        FQuiet.store(FQuiet.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        FOpenQuiet.store(false, std::memory_order_release);
        return;
    }
    CloseOpenTick();
    TRecord record;
    record.Kind = TRecordKind::Poll;
    record.Poll = poll;
    Put(record);
}

// A tick still open here had no poll and is written as an ordinary tick. While streaming, ticks
// 500, 1000 and so on also send out what has gathered.
void TGameRecorder::TickEnded() {
    CloseOpenTick();
    if (Streaming() && FTicks % StreamTicks == 0) StreamBlocks();
}

// An event belongs after the ticks that came before it, so those are written first: a key after 40
// quiet ticks gives Quiet 40, then KeyDown.
void TGameRecorder::Record(const TRecord& event) {
    CloseOpenTick();
    FlushQuiet();
    Put(event);
}

bool TGameRecorder::TickStarting(TF& form) {
    TickStarting(TTickStart{GetCursorPos(), IsLeftButtonDown(), form.DXTimer.FrameRate()});
    return true;
}

void TGameRecorder::TickEnded(TF& form) {
    // A recording asked for holds its picture now and then, so that a replay that goes another
    // way is caught within seconds; the crash recording spends no time on pictures. Kept before
    // the tick's end, so that the block streamed then holds it.
    if (FPictureChecks && FTicks % PictureCheckTicks == 0) {
        TRecord picture;
        picture.Kind = TRecordKind::Picture;
        picture.Picture = PictureChecksum(std::as_const(form.DxDraw.Surface).Pixels());
        Record(picture);
    }
    TickEnded();
}

bool TGameRecorder::PlayerKeyDown(TF&, uint16_t key, TShiftState shift) {
    TRecord event;
    event.Kind = TRecordKind::KeyDown;
    event.Key = key;
    event.Shift = shift;
    Record(event);
    return true;
}

bool TGameRecorder::PlayerKeyPress(char key) {
    TRecord event;
    event.Kind = TRecordKind::KeyPress;
    event.Char = key;
    Record(event);
    return true;
}

void TGameRecorder::FocusChanged(bool focused) {
    TRecord event;
    event.Kind = TRecordKind::Focus;
    event.Focused = focused;
    Record(event);
}

void TGameRecorder::GameClosing(TF& form) {
    LastPicture.GameClosing(std::as_const(form.DxDraw.Surface).Pixels());
}

void TGameRecorder::Polled(TInputPoll& poll) {
    Polled(TPollResult{poll.States.to_ullong(), poll.Pointer, poll.LeftButton});
}

size_t TGameRecorder::KeptBytes() const {
    size_t bytes = 0;
    const size_t first = FFirst.load(std::memory_order_acquire);
    const size_t count = FCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i)
        bytes += FChunks[(first + i) % FCapacity].Used.load(std::memory_order_acquire);
    return bytes;
}

// The first chunk's FirstTick is the number of ticks encoded before it, so once the chunk with
// serial 0 has gone, that is how many were lost.
uint64_t TGameRecorder::DroppedTicks() const {
    if (FCount.load(std::memory_order_acquire) == 0) return 0;
    const TChunk& first = FChunks[FFirst.load(std::memory_order_acquire)];
    return first.Serial.load(std::memory_order_acquire) > 0
               ? first.FirstTick.load(std::memory_order_acquire)
               : 0;
}

// Builds the file in memory: start, header, one block per chunk, end. The pending ticks go into
// the chunks first, so that the count in the end block matches the blocks; ReadRecording refuses a
// file where they differ.
std::vector<uint8_t> TGameRecorder::FileBytes(std::optional<uint32_t> lastPicture) {
    CloseOpenTick();
    FlushQuiet();
    // A recording cut at its bound ends with its last kept tick, whose picture is not known.
    const TRecordingEnd end{FEncodedTicks, 0, FOverflowed ? std::nullopt : lastPicture};
    std::vector<uint8_t> out = EncodeFileStart();
    const std::vector<uint8_t>& header = FHeaderBytes[FHeaderIndex.load()];
    out.insert(out.end(), header.begin(), header.end());
    const size_t first = FFirst.load();
    for (size_t i = 0; i < FCount.load(); ++i) {
        const TChunk& chunk = FChunks[(first + i) % FCapacity];
        AppendBlock(TickBlockKind, chunk.Data.get(), chunk.Used.load(), out);
    }
    const std::vector<uint8_t> endBlock = EncodeEndBlock(end);
    out.insert(out.end(), endBlock.begin(), endBlock.end());
    return out;
}

// Works on copies and stack buffers, as it may have interrupted the recorder: the pending ticks
// are encoded without changing the recorder's own state. They join the block of the newest chunk,
// or get their own block when that chunk is below fromChunk and so in the stream already.
bool TGameRecorder::WriteTail(int fd, uint64_t fromChunk, int signal, bool withEnd) const {
    // The records not yet in the chunks: the quiet run, and the tick the signal came in.
    const TRecordEncoder before = FEncoder;
    TRecordEncoder encoder = before;
    uint8_t pending[2 * TRecordEncoder::MaxRecordBytes];
    size_t pendingSize = 0;
    const uint32_t quiet = FQuiet.load(std::memory_order_acquire);
    const bool openTick = FOpenQuiet.load(std::memory_order_acquire);
    TRecord record;
    if (quiet > 0) {
        record.Kind = TRecordKind::Quiet;
        record.Count = quiet;
        pendingSize += encoder.Put(record, pending);
    }
    if (openTick) {
        record.Kind = TRecordKind::Tick;
        record.Tick = encoder.LastTick();
        pendingSize += encoder.Put(record, pending + pendingSize);
    }
    // The count for the end block: 1000 encoded ticks, a run of 12 and an open one make 1013.
    const uint64_t ticks = FEncodedTicks + quiet + (openTick ? 1 : 0);

    const size_t first = FFirst.load(std::memory_order_acquire);
    const size_t count = FCount.load(std::memory_order_acquire);
    bool pendingWritten = pendingSize == 0;
    for (size_t i = 0; i < count; ++i) {
        const TChunk& chunk = FChunks[(first + i) % FCapacity];
        if (chunk.Serial.load(std::memory_order_acquire) < fromChunk) continue;
        const bool last = i + 1 == count;
        if (!WriteBlock(fd, TickBlockKind, chunk.Data.get(),
                        chunk.Used.load(std::memory_order_acquire), pending,
                        last ? pendingSize : 0))
            return false;
        pendingWritten = pendingWritten || last;
    }
    if (!pendingWritten) {
        // The last chunk is closed or there is none: the pending records get a block of their own.
        uint8_t sync[TRecordEncoder::MaxRecordBytes];
        // The call to Sync fills the buffer while the arguments are evaluated, before WriteBlock
        // reads it. FEncodedTicks is the right first tick because it leaves out the pending ones.
        if (!WriteBlock(fd, TickBlockKind, sync, before.Sync(FEncodedTicks, sync), pending,
                        pendingSize))
            return false;
    }
    if (!withEnd) return true;
    // The end: the tick the signal stopped, and no picture.
    uint8_t end[2 * TRecordEncoder::MaxRecordBytes];
    size_t endSize = EncodeVarint(ticks, end);
    endSize += EncodeVarint(static_cast<uint64_t>(signal), end + endSize);
    end[endSize++] = 0;
    return WriteBlock(fd, EndBlockKind, end, endSize, nullptr, 0);
}

// Writes a complete file from the ring: the start, the published header, the kept chunks and an
// end. The start is put together by hand because EncodeFileStart returns a vector, which would
// allocate.
bool TGameRecorder::WriteAfterSignal(int fd, int signal) const {
    uint8_t fileStart[RecordingFileStartBytes];
    std::copy(RecordingMagic, RecordingMagic + RecordingMagicSize, fileStart);
    fileStart[RecordingMagicSize] = RecordingFormatVersion & 0xFF;
    fileStart[RecordingMagicSize + 1] = RecordingFormatVersion >> 8;
    const std::vector<uint8_t>& header = FHeaderBytes[FHeaderIndex.load(std::memory_order_acquire)];
    return WriteFully(fd, fileStart, sizeof fileStart) &&
           WriteFully(fd, header.data(), header.size()) && WriteTail(fd, 0, signal, true);
}

// FStreamedBytes grows after a complete write and so marks the end of the last whole piece, the
// place to which this function or FinishStreamAfterSignal cuts the file back. An error is kept as
// a value other than 0, since 0 means the stream still goes.
bool TGameRecorder::StreamWrite(const std::vector<uint8_t>& bytes) {
    if (FStreamError) return false;
    FStreamWriting.store(true, std::memory_order_release);
    const bool written = WriteFully(FStreamFd, bytes.data(), bytes.size());
    if (written) {
        FStreamedBytes += static_cast<off_t>(bytes.size());
    } else {
        FStreamError = errno ? errno : EIO;
        // A block cut short would make the file unreadable from there: what came before stays.
        if (ftruncate(FStreamFd, FStreamedBytes) != 0) {
        }
    }
    FStreamWriting.store(false, std::memory_order_release);
    return written;
}

// Sends the chunks not streamed yet, the newest included even when it is partly filled. Raising
// FStreamedChunks closes a chunk, so that the next Put starts another; a record added to a
// streamed chunk would be missing from the file.
void TGameRecorder::StreamBlocks() {
    FlushQuiet();
    const size_t first = FFirst.load(std::memory_order_relaxed);
    const size_t count = FCount.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i) {
        const TChunk& chunk = FChunks[(first + i) % FCapacity];
        const uint64_t serial = chunk.Serial.load(std::memory_order_relaxed);
        if (serial < FStreamedChunks.load(std::memory_order_relaxed)) continue;
        std::vector<uint8_t> block;
        AppendBlock(TickBlockKind, chunk.Data.get(), chunk.Used.load(std::memory_order_relaxed),
                    block);
        if (!StreamWrite(block)) return;
        FStreamedChunks.store(serial + 1, std::memory_order_release);
    }
}

// Takes over fd, which FinishStream closes. Records gathered before the call are sent right after
// the header. FStreamedFiles marks the files that header lists, so that later file blocks begin
// after them.
bool TGameRecorder::StreamTo(int fd) {
    FStreamFd = fd;
    FPictureChecks = true;
    std::vector<uint8_t> start = EncodeFileStart();
    const std::vector<uint8_t>& header = FHeaderBytes[FHeaderIndex.load()];
    start.insert(start.end(), header.begin(), header.end());
    FStreamedFiles = FHeader.Files.size();
    if (StreamWrite(start)) StreamBlocks();
    errno = FStreamError;
    return FStreamError == 0;
}

// StreamBlocks must run before the end block is built: it flushes the quiet run into the chunks
// and so brings FEncodedTicks to its final value. An error from close counts too, unless an
// earlier one is known.
bool TGameRecorder::FinishStream(std::optional<uint32_t> lastPicture) {
    CloseOpenTick();
    StreamBlocks();
    // A recording cut at its bound ends with its last kept tick, whose picture is not known.
    StreamWrite(
        EncodeEndBlock(TRecordingEnd{FEncodedTicks, 0, FOverflowed ? std::nullopt : lastPicture}));
    // The stream ends here: a later signal has nothing to add to it.
    const int fd = std::exchange(FStreamFd, -1);
    if (close(fd) != 0 && !FStreamError) FStreamError = errno;
    errno = FStreamError;
    return FStreamError == 0;
}

// Cutting the file does not move the write position, so the seek comes first; without it the next
// write would leave a gap. On a pipe the seek fails, and nothing more is written.
bool TGameRecorder::FinishStreamAfterSignal(int signal) const {
    if (FStreamFd < 0 || FStreamError) return false;
    // A signal in the middle of a write: the block it cut goes, where the file can be cut.
    if (FStreamWriting.load(std::memory_order_acquire) &&
        (lseek(FStreamFd, FStreamedBytes, SEEK_SET) < 0 ||
         ftruncate(FStreamFd, FStreamedBytes) != 0))
        return false;
    return WriteTail(FStreamFd, FStreamedChunks.load(std::memory_order_acquire), signal,
                     signal != 0);
}

void WatchDataReads(TGameRecorder* recorder) {
    WatchingRecorder = recorder;
    WatchDataFileReads(recorder ? NoteRead : nullptr);
}

// RandomSeed is copied as it stands at the call. When the settings cannot be read, SettingsFile
// stays unset and the header is encoded without them.
TRecordingHeader StartHeader(const std::string& language, bool fullScreen) {
    TRecordingHeader header;
    header.ProgramVersion = ProgramVersion;
    header.Language = language;
    header.FullScreen = fullScreen;
    header.RandomSeed = RandomSeed;
    std::vector<uint8_t> settings;
    if (ReadRegularFile(Locations::SettingsFolder() + "Config.ini", MaxSettingsBytes, settings) ==
        TFileRead::Ok)
        header.SettingsFile = std::move(settings);
    return header;
}

std::string StartRequestedRecording(TGameRecorder& recorder, const std::string& fileName) {
    std::string problem;
    int fd = -1;
    if (fileName == "-") {
        // Binary bytes would only garble a terminal.
        if (isatty(STDOUT_FILENO)) return "standard output is a terminal";
        // A copy of the descriptor, since FinishStream closes the one it was given and standard
        // output has to stay open.
        fd = dup(STDOUT_FILENO);
        if (fd < 0) problem = std::strerror(errno);
    } else {
        fd = OpenForWriting(fileName, problem);
    }
    if (fd < 0) return problem;
    if (!recorder.StreamTo(fd)) return std::strerror(errno);
    return "";
}

void WriteRequestedRecording(TGameRecorder& recorder, const TSurface& lastPicture,
                             const std::string& fileName) {
    const uint32_t picture = recorder.LastPicture.At(lastPicture.Pixels());
    if (!recorder.Streaming()) return;
    const uint64_t ticks = recorder.Ticks();
    if (!recorder.FinishStream(picture)) {
        std::fprintf(stderr, "%s: the recording in %s stopped early: %s\n", ProgramName,
                     fileName.c_str(), std::strerror(recorder.StreamError()));
        return;
    }
    std::fprintf(stderr, "%s: recorded %llu ticks into %s (%lld bytes); last picture %s\n",
                 ProgramName, static_cast<unsigned long long>(ticks), fileName.c_str(),
                 static_cast<long long>(recorder.StreamedBytes()), ChecksumText(picture).c_str());
    // An hour is 360000 ticks: 500 ticks are 5 s, so 100 a second for 3600 seconds.
    if (!recorder.Complete())
        std::fprintf(stderr, "%s: the recording stopped at its bound of %llu hours of play\n",
                     ProgramName, static_cast<unsigned long long>(MaxRecordedTicks / 360000));
}
