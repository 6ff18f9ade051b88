#include "app/Recorder.h"

#include <algorithm>
#include <cstdio>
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

namespace {

TGameRecorder* WatchingRecorder = nullptr;
// A settings file larger than this is no settings file the game wrote.
constexpr size_t MaxSettingsBytes = 64 * 1024;

void NoteRead(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (WatchingRecorder) WatchingRecorder->FileRead(name, bytes);
}

// write() until everything is out; async-signal-safe.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0) return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool WriteU32(int fd, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteAll(fd, bytes, 4);
}

bool WriteBlock(int fd, uint8_t kind, const uint8_t* data, size_t size, const uint8_t* tail,
                size_t tailSize) {
    const uint32_t crc = Crc32(tail, tailSize, Crc32(data, size));
    return WriteAll(fd, &kind, 1) && WriteU32(fd, static_cast<uint32_t>(size + tailSize)) &&
           WriteAll(fd, data, size) && WriteAll(fd, tail, tailSize) && WriteU32(fd, crc);
}

} // namespace

TGameRecorder::TGameRecorder(TRecordingHeader header, size_t maxBytes)
    : FHeader(std::move(header)), FCapacity(std::max<size_t>(1, maxBytes / ChunkBytes)),
      FDropOldest(maxBytes <= CrashRecordingBytes) {
    FChunks = std::make_unique<TChunk[]>(FCapacity);
    RebuildHeader();
}

TGameRecorder::~TGameRecorder() {
    if (WatchingRecorder == this) WatchDataReads(nullptr);
}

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
    TChunk& chunk = FChunks[(FFirst.load(std::memory_order_relaxed) + count) % FCapacity];
    if (!chunk.Data) chunk.Data = std::make_unique<uint8_t[]>(ChunkBytes);
    const size_t used = FEncoder.Sync(FEncodedTicks, chunk.Data.get());
    chunk.Used.store(static_cast<uint32_t>(used), std::memory_order_release);
    FCount.store(count + 1, std::memory_order_release);
}

void TGameRecorder::Put(const TRecord& record) {
    if (FOverflowed) return;
    const size_t count = FCount.load(std::memory_order_relaxed);
    TChunk* chunk = count
                        ? &FChunks[(FFirst.load(std::memory_order_relaxed) + count - 1) % FCapacity]
                        : nullptr;
    if (!chunk ||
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

void TGameRecorder::FlushQuiet() {
    const uint32_t quiet = FQuiet.load(std::memory_order_relaxed);
    if (quiet == 0) return;
    TRecord run;
    run.Kind = TRecordKind::Quiet;
    run.Count = quiet;
    Put(run);
    FQuiet.store(0, std::memory_order_release);
}

void TGameRecorder::CloseOpenTick() {
    if (!FOpenQuiet.load(std::memory_order_relaxed)) return;
    FlushQuiet();
    TRecord tick;
    tick.Tick = FEncoder.LastTick();
    Put(tick);
    FOpenQuiet.store(false, std::memory_order_release);
}

void TGameRecorder::TickStarting(const TTickStart& start) {
    CloseOpenTick();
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

void TGameRecorder::Polled(const TPollResult& poll) {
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

void TGameRecorder::TickEnded() {
    CloseOpenTick();
}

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
    TickEnded();
    // A recording asked for holds its picture now and then, so that a replay that goes another
    // way is caught within seconds; the crash recording spends no time on pictures.
    if (FDropOldest || FTicks % PictureCheckTicks != 0) return;
    TRecord picture;
    picture.Kind = TRecordKind::Picture;
    picture.Picture = PictureChecksum(std::as_const(form.DxDraw.Surface).Pixels());
    Record(picture);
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

bool TGameRecorder::WriteAfterSignal(int fd, int signal) const {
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
    const uint64_t ticks = FEncodedTicks + quiet + (openTick ? 1 : 0);

    uint8_t fileStart[RecordingFileStartBytes];
    std::copy(RecordingMagic, RecordingMagic + RecordingMagicSize, fileStart);
    fileStart[RecordingMagicSize] = RecordingFormatVersion & 0xFF;
    fileStart[RecordingMagicSize + 1] = RecordingFormatVersion >> 8;
    const std::vector<uint8_t>& header = FHeaderBytes[FHeaderIndex.load(std::memory_order_acquire)];
    if (!WriteAll(fd, fileStart, sizeof fileStart) || !WriteAll(fd, header.data(), header.size()))
        return false;
    const size_t first = FFirst.load(std::memory_order_acquire);
    const size_t count = FCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) {
        const TChunk& chunk = FChunks[(first + i) % FCapacity];
        const bool last = i + 1 == count;
        if (!WriteBlock(fd, TickBlockKind, chunk.Data.get(),
                        chunk.Used.load(std::memory_order_acquire), pending,
                        last ? pendingSize : 0))
            return false;
    }
    if (count == 0 && pendingSize > 0) {
        // Nothing was written into a chunk yet: the pending records get a block of their own.
        uint8_t sync[TRecordEncoder::MaxRecordBytes];
        if (!WriteBlock(fd, TickBlockKind, sync, before.Sync(FEncodedTicks, sync), pending,
                        pendingSize))
            return false;
    }
    // The end: the tick the signal stopped, and no picture.
    uint8_t end[2 * TRecordEncoder::MaxRecordBytes];
    size_t endSize = EncodeVarint(ticks, end);
    endSize += EncodeVarint(static_cast<uint64_t>(signal), end + endSize);
    end[endSize++] = 0;
    return WriteBlock(fd, EndBlockKind, end, endSize, nullptr, 0);
}

void WatchDataReads(TGameRecorder* recorder) {
    WatchingRecorder = recorder;
    WatchDataFileReads(recorder ? NoteRead : nullptr);
}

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

void WriteRequestedRecording(TGameRecorder& recorder, const TSurface& lastPicture,
                             const std::string& fileName) {
    const uint32_t picture = recorder.LastPicture.At(lastPicture.Pixels());
    const std::vector<uint8_t> bytes = recorder.FileBytes(picture);
    try {
        WriteWholeFile(fileName, bytes);
    } catch (const EGameError& e) {
        std::fprintf(stderr, "%s: the recording is lost: %s\n", ProgramName, e.what());
        return;
    }
    std::fprintf(stderr, "%s: recorded %llu ticks into %s (%zu bytes); last picture %s\n",
                 ProgramName, static_cast<unsigned long long>(recorder.Ticks()), fileName.c_str(),
                 bytes.size(), ChecksumText(picture).c_str());
    if (!recorder.Complete())
        std::fprintf(stderr, "%s: the recording stopped at its bound of %zu MB\n", ProgramName,
                     TGameRecorder::RequestedRecordingBytes >> 20);
}
