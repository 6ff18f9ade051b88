// A recorded game in its file format: the header that says what the game started from, and for
// every tick what the frame loop read, so that a replay draws the same pictures. SDL-free: the
// reader is fuzzed alone. The format is described in docs/recordings.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

// Raised by a later format: older files are then refused by their version, not misread.
// Version 2 adds the file blocks of a recording written as the game goes; version 1 files
// are still read.
inline constexpr uint16_t RecordingFormatVersion = 2;
inline constexpr uint16_t OldestRecordingFormatVersion = 1;
inline constexpr size_t RecordingMagicSize = 8;
extern const uint8_t RecordingMagic[RecordingMagicSize];

// The most ticks a recording holds: a hundred hours of play at 100 ticks a second. The recorder
// keeps no more, and a reader refuses a file that claims more (which would replay for hours).
inline constexpr uint64_t MaxRecordedTicks = uint64_t{100} * 3600 * 100;

// CRC-32 (the polynomial of zlib and PNG); continue a running one by passing it as crc.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

struct TRecordedFile {
    std::string Name; // as the game names it: "data/ig.dgr"
    uint64_t Size = 0;
    uint32_t Checksum = 0;
    friend bool operator==(const TRecordedFile&, const TRecordedFile&) = default;
};

struct TRecordingHeader {
    std::string ProgramVersion;
    std::string Language;
    bool FullScreen = false;
    // The game's pseudo-random generator as it started.
    uint32_t RandomSeed = 0;
    // Config.ini as the game found it at its start; none: the defaults.
    std::optional<std::vector<uint8_t>> SettingsFile;
    // Every data file the game read, in the order it first read them.
    std::vector<TRecordedFile> Files;
    friend bool operator==(const TRecordingHeader&, const TRecordingHeader&) = default;
};

// What a tick found before it drew: the pointer, the left button as the last poll left it, and
// the measured frame rate, from which FrameTime follows.
struct TTickStart {
    TPoint Pointer;
    bool LeftButton = false;
    uint32_t FrameRate = 0;
    friend bool operator==(const TTickStart&, const TTickStart&) = default;
};

// One poll of the input component: the state set (36 bits), the pointer after the controllers
// moved it, and the left button.
struct TPollResult {
    uint64_t States = 0;
    TPoint Pointer;
    bool LeftButton = false;
    friend bool operator==(const TPollResult&, const TPollResult&) = default;
};

enum class TRecordKind : uint8_t {
    Tick,     // a tick starts: Tick
    Poll,     // the tick's poll: Poll
    Quiet,    // Count ticks, each starting as the last and polling what the last did
    KeyDown,  // Key, Shift
    KeyPress, // Char
    Focus,    // Focused
    Picture,  // Picture: the checksum of the picture the tick before it ended on
};

struct TRecord {
    TRecordKind Kind = TRecordKind::Tick;
    TTickStart Tick;
    TPollResult Poll;
    uint32_t Count = 0;
    uint16_t Key = 0;
    uint8_t Shift = 0;
    char Char = 0;
    bool Focused = false;
    uint32_t Picture = 0;
    friend bool operator==(const TRecord&, const TRecord&) = default;
};

// The ticks a record stands for: one for a Tick, Count for Quiet, none for the others.
uint64_t TicksOf(const TRecord& record);

// How the recorded game ended: it closed (with the checksum of its last picture), or a fatal
// signal stopped it during the tick numbered Ticks.
struct TRecordingEnd {
    uint64_t Ticks = 0;
    int32_t Signal = 0; // 0: the game closed
    std::optional<uint32_t> PictureChecksum;
};

struct TRecording {
    TRecordingHeader Header;
    // Ticks dropped from the front (a crash recording's memory is bounded): such a recording can
    // be read but not replayed.
    uint64_t FirstTick = 0;
    std::vector<TRecord> Records;
    std::optional<TRecordingEnd> End;
    uint64_t TickCount() const;

    // A recording read to be replayed keeps its file instead of Records, each record taking
    // ten times its bytes and more: the tick blocks' payloads in Bytes, and the ticks they hold.
    struct TBlock {
        size_t Offset = 0;
        size_t Size = 0;
    };
    std::shared_ptr<const std::vector<uint8_t>> Bytes;
    std::vector<TBlock> TickBlocks;
    uint64_t BlockTicks = 0;
};

// Encodes records into the byte stream of tick blocks. Each block starts with the tick number
// and the state before it, so that a block can be read without those before it.
class TRecordEncoder {
public:
    // The largest record and the sync opening a block, in bytes.
    static constexpr size_t MaxRecordBytes = 48;
    // Opens a block at out: the state the records after it are told against.
    void Sync(uint64_t tick, std::vector<uint8_t>& out) const;
    size_t Sync(uint64_t tick, uint8_t* out) const;
    // One record; returns the bytes written (at most MaxRecordBytes). A Tick record's state and
    // a Poll's become the new reference; Quiet needs Count > 0.
    size_t Put(const TRecord& record, uint8_t* out);
    const TTickStart& LastTick() const { return FTick; }
    const TPollResult& LastPoll() const { return FPoll; }

private:
    TTickStart FTick;
    TPollResult FPoll;
};

// Serialised file parts, each a block: kind, length, payload, CRC-32 of the payload.
std::vector<uint8_t> EncodeFileStart();
std::vector<uint8_t> EncodeHeaderBlock(const TRecordingHeader& header);
std::vector<uint8_t> EncodeEndBlock(const TRecordingEnd& end);
// Data files read after the header was written, listed as the header lists them.
std::vector<uint8_t> EncodeFilesBlock(const std::vector<TRecordedFile>& files);
void AppendBlock(uint8_t kind, const uint8_t* payload, size_t size, std::vector<uint8_t>& out);
inline constexpr uint8_t TickBlockKind = 'T';
inline constexpr uint8_t EndBlockKind = 'E';
inline constexpr size_t RecordingFileStartBytes = RecordingMagicSize + 2;
// LEB128: seven bits a byte, the lowest first; at most 10 bytes.
size_t EncodeVarint(uint64_t value, uint8_t* out);
inline constexpr size_t BlockFrameBytes = 9; // kind, length before and CRC after the payload

// Reads a whole recording; a damaged, truncated or foreign file raises EGameError with a
// message that says what is wrong and where. A file that simply stops after a whole block (a
// game that was killed) reads as far as it goes, without an end.
TRecording ReadRecording(const std::vector<uint8_t>& bytes);
// The same, checked as a whole, but its records left in the file it keeps, so that the memory
// is that of the file: a TRecordCursor decodes them again as the replay plays them.
TRecording ReadRecordingToReplay(std::vector<uint8_t> bytes);

// Decodes the records of one tick block's payload (fileOffset: where it lies in the file, for
// the messages), one at a time.
class TTickDecoder {
public:
    TTickDecoder(const uint8_t* payload, size_t size, size_t fileOffset);
    uint64_t FirstTick() const { return FFirstTick; }
    // The ticks up to the records read so far.
    uint64_t Ticks() const { return FTicks; }
    // The next record, with the state it leaves in Tick and Poll; false at the block's end.
    bool Next(TRecord& record);

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FOffset;
    size_t FPos = 0;
    uint64_t FFirstTick = 0;
    uint64_t FTicks = 0;
    TTickStart FTick;
    TPollResult FPoll;
};

// A recording's records in order, from its Records or decoded from its kept file.
class TRecordCursor {
public:
    explicit TRecordCursor(const TRecording& recording);
    // The record at the cursor; nullptr past the last.
    const TRecord* Current() const { return FHave ? &FRecord : nullptr; }
    void Advance();

private:
    const TRecording& FRecording;
    size_t FNext = 0; // the next record, or the next block of a kept file
    std::optional<TTickDecoder> FBlock;
    TRecord FRecord;
    bool FHave = false;
};
// The whole file as ReadRecording takes it.
std::vector<uint8_t> EncodeRecording(const TRecording& recording);

// The checksum printed for a picture: CRC-32 of its 16-bit pixels, little-endian, row by row.
uint32_t PictureChecksum(const std::vector<uint16_t>& pixels);
std::string ChecksumText(uint32_t checksum);

// The picture a game ends on: the one on the screen when it began to close, before its closing
// banner (on which every game ends alike), else the one it was stopped on.
class TLastPicture {
public:
    void GameClosing(const std::vector<uint16_t>& pixels) {
        if (!FClosing) FClosing = PictureChecksum(pixels);
    }
    uint32_t At(const std::vector<uint16_t>& pixels) const {
        return FClosing ? *FClosing : PictureChecksum(pixels);
    }

private:
    std::optional<uint32_t> FClosing;
};
