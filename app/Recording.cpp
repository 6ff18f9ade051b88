/*
 * Encodes recordings into bytes and reads them back, checking them on the way. A file is a magic,
 * a format version and a row of blocks, each framed by its kind, length and checksum. Within a
 * tick block, TRecordEncoder and TTickDecoder keep the same running tick and poll state, so a
 * record holds just what changed; a change to one needs the matching change to the other. The
 * reader wants the header first, tick blocks that join without gaps, and nothing after the end
 * block. ReadRecording keeps the decoded records, while ReadRecordingToReplay keeps the bytes and
 * TRecordCursor decodes them again as it goes.
 */
#include "app/Recording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"

const uint8_t RecordingMagic[RecordingMagicSize] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', 0x1A};

namespace {

constexpr uint8_t HeaderBlockKind = 'H';
constexpr uint8_t FilesBlockKind = 'F';

// Record opcodes: the high nibble names the record, the low one holds its flags.
constexpr uint8_t OpTick = 0x10;
constexpr uint8_t OpPoll = 0x20;
constexpr uint8_t OpQuiet = 0x30;
constexpr uint8_t OpKeyDown = 0x40;
constexpr uint8_t OpKeyPress = 0x50;
constexpr uint8_t OpFocus = 0x60;
constexpr uint8_t OpPicture = 0x70;
constexpr uint8_t TickPointerMoved = 1;
constexpr uint8_t TickLeftToggled = 2;
constexpr uint8_t TickRateChanged = 4;
constexpr uint8_t PollStatesChanged = 1;
// The pointer and button of a poll are compared with those of its tick, not with the poll before;
// the states alone are compared with the last poll.
constexpr uint8_t PollPointerMoved = 2;
constexpr uint8_t PollLeftDiffers = 4;

constexpr uint8_t HeaderFullScreen = 1;
constexpr uint8_t HeaderHasSettings = 2;

// Bounds the reader holds a file to, far beyond anything the game writes.
constexpr uint32_t MaxBlockBytes = 64u << 20;
constexpr uint64_t MaxStringBytes = 4096;
constexpr uint64_t MaxSettingsBytes = 1u << 20;
constexpr uint64_t MaxFiles = 10000;
constexpr int64_t MaxCoordinate = 1000000;
constexpr uint64_t MaxFrameRate = 100000;
// The number of state bits a poll may use; the reader refuses a value with a higher bit set.
constexpr uint64_t StateBits = 36;
constexpr uint64_t MaxTicks = MaxRecordedTicks;
constexpr uint8_t AllShifts = 7;
constexpr int32_t MaxSignal = 64;

// The table for a CRC-32 taken one byte at a time, low bit first: entry n is what eight single-bit
// steps make of n. For n = 128, seven shifts bring the bit down to 1 and the eighth step gives
// 0xEDB88320 itself.
const std::array<uint32_t, 256> CrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

} // namespace

// Writes seven bits a byte, lowest first, with the high bit set while more follow. 300 becomes AC
// 02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 is 2. Zero takes one byte, a
// full 64-bit value ten, and out must have that room.
size_t EncodeVarint(uint64_t value, uint8_t* out) {
    size_t n = 0;
    while (value >= 0x80) {
        out[n++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<uint8_t>(value);
    return n;
}

namespace {

// Folds the sign into the lowest bit so that small moves either way stay short: 0, -1, 1, -2
// become 0, 1, 2, 3, and -64 to 63 fit one varint byte.
uint64_t ZigZag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
// Undoes ZigZag: 3 gives 1 ^ -1, which is -2.
int64_t UnZigZag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// The differences are taken in 64 bits, as two 32-bit coordinates can lie further apart than 32
// bits hold.
size_t PutDelta(TPoint from, TPoint to, uint8_t* out) {
    size_t n = EncodeVarint(ZigZag(int64_t{to.X} - from.X), out);
    return n + EncodeVarint(ZigZag(int64_t{to.Y} - from.Y), out + n);
}

void PutU32(uint32_t value, std::vector<uint8_t>& out) {
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutVarint(uint64_t value, std::vector<uint8_t>& out) {
    // Ten bytes are enough: nine hold 63 bits, and the tenth holds the last one.
    uint8_t bytes[10];
    out.insert(out.end(), bytes, bytes + EncodeVarint(value, bytes));
}

void PutString(const std::string& text, std::vector<uint8_t>& out) {
    PutVarint(text.size(), out);
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> Block(uint8_t kind, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    AppendBlock(kind, payload.data(), payload.size(), out);
    return out;
}

// Reads one block's payload; every fault names the byte of the file where it lies.
class TPayloadReader {
public:
    // The data is borrowed and must outlive the reader. The file offset serves the error messages
    // alone: a fault at position 7 of a payload that starts at byte 200 is reported at byte 207. A
    // start position lets TTickDecoder resume a block.
    TPayloadReader(const uint8_t* data, size_t size, size_t fileOffset, size_t pos = 0)
        : FData(data), FSize(size), FOffset(fileOffset), FPos(pos) {}
    bool AtEnd() const { return FPos >= FSize; }
    size_t Pos() const { return FPos; }
    [[noreturn]] void Fail(const std::string& what) const {
        RaiseError("damaged at byte " + std::to_string(FOffset + FPos) + ": " + what);
    }
    uint8_t U8() {
        if (FPos >= FSize) Fail("a record runs past the end of its block");
        return FData[FPos++];
    }
    uint32_t U32() {
        // FPos does not pass FSize, so this subtraction cannot wrap. On failure the position moves
        // to the end, and the message names the place where the data ran out.
        if (FSize - FPos < 4) {
            FPos = FSize;
            Fail("a record runs past the end of its block");
        }
        FPos += 4;
        return LittleEndian32(FData + FPos - 4);
    }
    // Reads what EncodeVarint writes. The tenth byte is read at shift 63, where one bit is left: a
    // value above 1 there, a continuation mark included, is refused instead of losing its high
    // bits.
    uint64_t Varint() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t byte = U8();
            if (shift == 63 && byte > 1) Fail("a number does not fit in 64 bits");
            value |= uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) return value;
        }
        Fail("a number does not fit in 64 bits");
    }
    uint64_t Varint(uint64_t max, const char* what) {
        const uint64_t value = Varint();
        if (value > max)
            Fail(std::string(what) + " is out of range (" + std::to_string(value) + ")");
        return value;
    }
    int32_t Coordinate(int32_t from) {
        const int64_t to = from + UnZigZag(Varint());
        // Within these bounds the narrowing to 32 bits loses nothing.
        if (to < -MaxCoordinate || to > MaxCoordinate) Fail("a pointer position is out of range");
        return static_cast<int32_t>(to);
    }
    TPoint Point(TPoint from) {
        const int32_t x = Coordinate(from.X);
        return {x, Coordinate(from.Y)};
    }
    bool Flag() {
        const uint8_t value = U8();
        if (value > 1) Fail("a yes/no byte holds " + std::to_string(value));
        return value == 1;
    }
    std::vector<uint8_t> Bytes(uint64_t max, const char* what) {
        const uint64_t count = Varint(max, what);
        // The count is held against what is left of the block before memory is taken for it, so a
        // damaged length cannot ask for more than the file holds.
        if (count > FSize - FPos) Fail(std::string(what) + " runs past the end of its block");
        std::vector<uint8_t> bytes(FData + FPos, FData + FPos + count);
        FPos += count;
        return bytes;
    }
    std::string String(const char* what) {
        const std::vector<uint8_t> bytes = Bytes(MaxStringBytes, what);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FOffset;
    size_t FPos;
};

void ReadFiles(TPayloadReader& in, std::vector<TRecordedFile>& files) {
    // The limit counts the files already listed, so it holds for the header and later file blocks
    // together: with 9990 in the list, a block may add 10.
    const uint64_t count = in.Varint(MaxFiles - files.size(), "the number of data files");
    for (uint64_t i = 0; i < count; ++i) {
        TRecordedFile file;
        file.Name = in.String("a data file's name");
        file.Size = in.Varint(uint64_t{1} << 40, "a data file's size");
        file.Checksum = in.U32();
        files.push_back(std::move(file));
    }
}

// Takes the fields in the order EncodeHeaderBlock writes them. Unknown flags are an error, because
// a flag can announce a field, and everything after it would be misread.
TRecordingHeader ReadHeader(TPayloadReader& in) {
    TRecordingHeader header;
    header.ProgramVersion = in.String("the program's version");
    header.Language = in.String("the language");
    const uint8_t flags = in.U8();
    if (flags & ~(HeaderFullScreen | HeaderHasSettings)) in.Fail("unknown header flags");
    header.FullScreen = flags & HeaderFullScreen;
    header.RandomSeed = in.U32();
    if (flags & HeaderHasSettings) header.SettingsFile = in.Bytes(MaxSettingsBytes, "the settings");
    ReadFiles(in, header.Files);
    if (!in.AtEnd()) in.Fail("the header has bytes after its last field");
    return header;
}

TRecordingEnd ReadEnd(TPayloadReader& in) {
    TRecordingEnd end;
    end.Ticks = in.Varint(MaxTicks, "the number of ticks");
    end.Signal = static_cast<int32_t>(in.Varint(MaxSignal, "the signal"));
    if (in.Flag()) end.PictureChecksum = in.U32();
    if (!in.AtEnd()) in.Fail("the end block has bytes after its last field");
    return end;
}

} // namespace

// Reads the sync written by TRecordEncoder::Sync, which gives the state the block's records build
// on; its points are stored as moves from a default point. The payload is not copied and has to
// stay in place as long as Next is called.
TTickDecoder::TTickDecoder(const uint8_t* payload, size_t size, size_t fileOffset)
    : FData(payload), FSize(size), FOffset(fileOffset) {
    TPayloadReader in(FData, FSize, FOffset);
    FTicks = FFirstTick = in.Varint(MaxTicks, "a block's first tick");
    FTick.Pointer = in.Point({});
    FTick.LeftButton = in.Flag();
    FTick.FrameRate = static_cast<uint32_t>(in.Varint(MaxFrameRate, "the frame rate"));
    FPoll.States = in.Varint((uint64_t{1} << StateBits) - 1, "the input states");
    FPoll.Pointer = in.Point({});
    FPoll.LeftButton = in.Flag();
    FPos = in.Pos();
}

// Decodes one record and moves the running state on, or returns false at the block's end and
// leaves the record as it was. Each call sets up a reader at FPos, which is stored back after a
// good record. The fields must be read in the order TRecordEncoder::Put writes them.
bool TTickDecoder::Next(TRecord& record) {
    TPayloadReader in(FData, FSize, FOffset, FPos);
    if (in.AtEnd()) return false;
    TTickStart& tick = FTick;
    TPollResult& poll = FPoll;
    const uint8_t op = in.U8();
    const uint8_t flags = op & 0x0F;
    // Clears what the record before left in fields this kind does not set.
    record = TRecord{};
    switch (op & 0xF0) {
    case OpTick:
        if (flags & ~(TickPointerMoved | TickLeftToggled | TickRateChanged))
            in.Fail("unknown tick flags");
        if (flags & TickPointerMoved) tick.Pointer = in.Point(tick.Pointer);
        if (flags & TickLeftToggled) tick.LeftButton = !tick.LeftButton;
        if (flags & TickRateChanged)
            tick.FrameRate = static_cast<uint32_t>(in.Varint(MaxFrameRate, "the frame rate"));
        record.Kind = TRecordKind::Tick;
        ++FTicks;
        break;
    case OpPoll:
        if (flags & ~(PollStatesChanged | PollPointerMoved | PollLeftDiffers))
            in.Fail("unknown poll flags");
        if (flags & PollStatesChanged) {
            // The file holds the bits that changed: from 0101 to 0111 it stores 0010, and the XOR
            // turns the old states into the new.
            poll.States ^= in.Varint();
            if (poll.States >> StateBits) in.Fail("the input states are out of range");
        }
        poll.Pointer = (flags & PollPointerMoved) ? in.Point(tick.Pointer) : tick.Pointer;
        // The flag says whether the poll's button differs from the tick's, so a pressed button in
        // the tick with the flag set gives a released one in the poll.
        poll.LeftButton = tick.LeftButton != ((flags & PollLeftDiffers) != 0);
        record.Kind = TRecordKind::Poll;
        break;
    case OpQuiet:
        if (flags) in.Fail("unknown quiet flags");
        record.Kind = TRecordKind::Quiet;
        record.Count = static_cast<uint32_t>(in.Varint(UINT32_MAX, "a run of quiet ticks"));
        // FlushQuiet writes no run of zero, so a zero here is damage.
        if (record.Count == 0) in.Fail("a run of no quiet ticks");
        // A quiet tick's poll saw what its tick saw, so the last poll takes over the tick's
        // pointer and button and keeps its states. The encoder does the same; if one side left it
        // out, later records would decode wrongly.
        poll.Pointer = tick.Pointer;
        poll.LeftButton = tick.LeftButton;
        FTicks += record.Count;
        break;
    case OpKeyDown:
        if (flags) in.Fail("unknown key flags");
        record.Kind = TRecordKind::KeyDown;
        record.Key = static_cast<uint16_t>(in.Varint(UINT16_MAX, "a key code"));
        record.Shift = in.U8();
        if (record.Shift & ~AllShifts) in.Fail("unknown modifier keys");
        break;
    case OpKeyPress:
        if (flags) in.Fail("unknown character flags");
        record.Kind = TRecordKind::KeyPress;
        record.Char = static_cast<char>(in.U8());
        break;
    case OpFocus:
        if (flags > 1) in.Fail("unknown focus flags");
        record.Kind = TRecordKind::Focus;
        record.Focused = flags == 1;
        break;
    case OpPicture:
        if (flags) in.Fail("unknown picture flags");
        record.Kind = TRecordKind::Picture;
        record.Picture = in.U32();
        break;
    default:
        in.Fail("unknown record 0x" + [&] {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", op);
            return std::string(hex);
        }());
    }
    // Checked after each record, since one quiet run can add over four billion ticks.
    if (FTicks > MaxTicks)
        in.Fail("more ticks than a recording holds (" + std::to_string(MaxTicks / 360000) +
                " hours of play)");
    // The record carries the whole state after it, whatever its kind, so its user need not keep
    // track of the changes.
    record.Tick = tick;
    record.Poll = poll;
    FPos = in.Pos();
    return true;
}

namespace {

// A tick block: the sync, then records until its end; kept in the recording, or only checked
// (a replay decodes them again as it plays).
void ReadTicks(const uint8_t* payload, size_t size, size_t fileOffset, TRecording& recording,
               uint64_t& ticks, bool first, bool keep) {
    TTickDecoder block(payload, size, fileOffset);
    // The first tick block sets where the recording begins, which is above 0 when the oldest
    // chunks were dropped.
    if (first) {
        recording.FirstTick = ticks = block.FirstTick();
    } else if (block.FirstTick() != ticks) {
        // A gap or overlap means a lost or repeated block: after a block from tick 0 that holds
        // 500 ticks, the next must start at 500.
        TPayloadReader(payload, size, fileOffset)
            .Fail("the block starts at tick " + std::to_string(block.FirstTick()) +
                  ", not at tick " + std::to_string(ticks) + " where the one before ended");
    }
    TRecord record;
    while (block.Next(record))
        if (keep) recording.Records.push_back(record);
    ticks = block.Ticks();
}

} // namespace

// The inversion on entry undoes the one on exit, so passing an earlier result as crc carries the
// sum on: the parts of a block can be summed one after the other. With no bytes the value comes
// back unchanged.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
    const auto* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = CrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint64_t TicksOf(const TRecord& record) {
    return record.Kind == TRecordKind::Tick    ? 1
           : record.Kind == TRecordKind::Quiet ? record.Count
                                               : 0;
}

// Counts from the start of the game, dropped ticks included: a recording that begins at tick 1000
// and holds 500 gives 1500. One read for replay has no Records, so the number found while checking
// its blocks is used.
uint64_t TRecording::TickCount() const {
    if (Bytes) return FirstTick + BlockTicks;
    uint64_t ticks = FirstTick;
    for (const TRecord& r : Records)
        ticks += TicksOf(r);
    return ticks;
}

// Writes the first tick and the full state a block starts from, in the order the TTickDecoder
// constructor reads it. The state itself does not change, so the records that follow continue from
// it.
size_t TRecordEncoder::Sync(uint64_t tick, uint8_t* out) const {
    size_t n = EncodeVarint(tick, out);
    n += PutDelta({}, FTick.Pointer, out + n);
    out[n++] = FTick.LeftButton ? 1 : 0;
    n += EncodeVarint(FTick.FrameRate, out + n);
    n += EncodeVarint(FPoll.States, out + n);
    n += PutDelta({}, FPoll.Pointer, out + n);
    out[n++] = FPoll.LeftButton ? 1 : 0;
    return n;
}

void TRecordEncoder::Sync(uint64_t tick, std::vector<uint8_t>& out) const {
    uint8_t bytes[MaxRecordBytes];
    out.insert(out.end(), bytes, bytes + Sync(tick, bytes));
}

// Writes a record as its difference from the running state, then takes it into that state. The
// opcode's byte is left free at first, because its flags are known once the fields are written.
// The caller provides MaxRecordBytes of room, and has to encode records in the order they will be
// read, or the differences would apply to the wrong state.
size_t TRecordEncoder::Put(const TRecord& record, uint8_t* out) {
    size_t n = 1;
    switch (record.Kind) {
    case TRecordKind::Tick: {
        const TTickStart& t = record.Tick;
        uint8_t flags = 0;
        if (t.Pointer != FTick.Pointer) {
            flags |= TickPointerMoved;
            n += PutDelta(FTick.Pointer, t.Pointer, out + n);
        }
        if (t.LeftButton != FTick.LeftButton) flags |= TickLeftToggled;
        if (t.FrameRate != FTick.FrameRate) {
            flags |= TickRateChanged;
            n += EncodeVarint(t.FrameRate, out + n);
        }
        out[0] = OpTick | flags;
        FTick = t;
        break;
    }
    case TRecordKind::Poll: {
        const TPollResult& p = record.Poll;
        uint8_t flags = 0;
        if (p.States != FPoll.States) {
            flags |= PollStatesChanged;
            n += EncodeVarint(p.States ^ FPoll.States, out + n);
        }
        // In most games a poll sees the pointer where its tick saw it, and then the opcode alone
        // says so.
        if (p.Pointer != FTick.Pointer) {
            flags |= PollPointerMoved;
            n += PutDelta(FTick.Pointer, p.Pointer, out + n);
        }
        if (p.LeftButton != FTick.LeftButton) flags |= PollLeftDiffers;
        out[0] = OpPoll | flags;
        FPoll = p;
        break;
    }
    case TRecordKind::Quiet:
        out[0] = OpQuiet;
        n += EncodeVarint(record.Count, out + n);
        FPoll.Pointer = FTick.Pointer;
        FPoll.LeftButton = FTick.LeftButton;
        break;
    case TRecordKind::KeyDown:
        out[0] = OpKeyDown;
        n += EncodeVarint(record.Key, out + n);
        out[n++] = record.Shift;
        break;
    case TRecordKind::KeyPress:
        out[0] = OpKeyPress;
        out[n++] = static_cast<uint8_t>(record.Char);
        break;
    case TRecordKind::Focus:
        out[0] = OpFocus | (record.Focused ? 1 : 0);
        break;
    case TRecordKind::Picture:
        out[0] = OpPicture;
        for (int i = 0; i < 4; ++i)
            out[n++] = static_cast<uint8_t>(record.Picture >> (8 * i));
        break;
    }
    return n;
}

// The frame is one byte of kind, four of length and four of checksum, so a payload of 12 bytes
// takes 21. The checksum covers the payload alone. WriteBlock in the recorder writes the same
// layout and has to change with it.
void AppendBlock(uint8_t kind, const uint8_t* payload, size_t size, std::vector<uint8_t>& out) {
    out.push_back(kind);
    PutU32(static_cast<uint32_t>(size), out);
    out.insert(out.end(), payload, payload + size);
    PutU32(Crc32(payload, size), out);
}

std::vector<uint8_t> EncodeFileStart() {
    std::vector<uint8_t> out(RecordingMagic, RecordingMagic + RecordingMagicSize);
    out.push_back(static_cast<uint8_t>(RecordingFormatVersion & 0xFF));
    out.push_back(static_cast<uint8_t>(RecordingFormatVersion >> 8));
    return out;
}

namespace {
// Shared by the header and the file blocks; ReadFiles reads it back.
void PutFiles(const std::vector<TRecordedFile>& files, std::vector<uint8_t>& payload) {
    PutVarint(files.size(), payload);
    for (const TRecordedFile& file : files) {
        PutString(file.Name, payload);
        PutVarint(file.Size, payload);
        PutU32(file.Checksum, payload);
    }
}
} // namespace

std::vector<uint8_t> EncodeFilesBlock(const std::vector<TRecordedFile>& files) {
    std::vector<uint8_t> payload;
    PutFiles(files, payload);
    return Block(FilesBlockKind, payload);
}

std::vector<uint8_t> EncodeHeaderBlock(const TRecordingHeader& header) {
    std::vector<uint8_t> payload;
    PutString(header.ProgramVersion, payload);
    PutString(header.Language, payload);
    payload.push_back((header.FullScreen ? HeaderFullScreen : 0) |
                      (header.SettingsFile ? HeaderHasSettings : 0));
    PutU32(header.RandomSeed, payload);
    if (header.SettingsFile) {
        PutVarint(header.SettingsFile->size(), payload);
        payload.insert(payload.end(), header.SettingsFile->begin(), header.SettingsFile->end());
    }
    PutFiles(header.Files, payload);
    return Block(HeaderBlockKind, payload);
}

std::vector<uint8_t> EncodeEndBlock(const TRecordingEnd& end) {
    std::vector<uint8_t> payload;
    PutVarint(end.Ticks, payload);
    PutVarint(static_cast<uint64_t>(end.Signal), payload);
    payload.push_back(end.PictureChecksum ? 1 : 0);
    if (end.PictureChecksum) PutU32(*end.PictureChecksum, payload);
    return Block(EndBlockKind, payload);
}

// Cuts the records into blocks of up to 4096, so 10000 of them make blocks of 4096, 4096 and 1808.
// One encoder runs through them all, and each block starts with its state and the tick reached.
// Without an End no end block is written.
std::vector<uint8_t> EncodeRecording(const TRecording& recording) {
    constexpr size_t BlockRecords = 4096;
    std::vector<uint8_t> out = EncodeFileStart();
    const std::vector<uint8_t> header = EncodeHeaderBlock(recording.Header);
    out.insert(out.end(), header.begin(), header.end());
    TRecordEncoder encoder;
    uint64_t tick = recording.FirstTick;
    // A recording whose records were all dropped still says where its ticks begin.
    const bool emptyAfterDrop = recording.Records.empty() && recording.FirstTick > 0;
    // The second condition lets the loop run once without records, which writes a block holding
    // just the sync.
    for (size_t i = 0; i < recording.Records.size() || (i == 0 && emptyAfterDrop);
         i += BlockRecords) {
        std::vector<uint8_t> payload;
        encoder.Sync(tick, payload);
        for (size_t k = i; k < std::min(i + BlockRecords, recording.Records.size()); ++k) {
            const TRecord& r = recording.Records[k];
            uint8_t bytes[TRecordEncoder::MaxRecordBytes];
            payload.insert(payload.end(), bytes, bytes + encoder.Put(r, bytes));
            tick += TicksOf(r);
        }
        AppendBlock(TickBlockKind, payload.data(), payload.size(), out);
    }
    if (recording.End) {
        const std::vector<uint8_t> end = EncodeEndBlock(*recording.End);
        out.insert(out.end(), end.begin(), end.end());
    }
    return out;
}

namespace {

// Walks the blocks and raises an error at the first fault. The order of checks matters: the frame
// must be there before its length is read, and the length must fit the file before the checksum is
// taken over it. A file without an end block is accepted, and End then stays empty.
TRecording ReadRecordingBlocks(const std::vector<uint8_t>& bytes, bool keepRecords) {
    if (bytes.size() < RecordingMagicSize ||
        std::memcmp(bytes.data(), RecordingMagic, RecordingMagicSize) != 0)
        RaiseError("not a recording of the game (it does not start as one)");
    if (bytes.size() < RecordingFileStartBytes)
        RaiseError("cut short: the format version is missing");
    const uint16_t version =
        static_cast<uint16_t>(bytes[RecordingMagicSize] | (bytes[RecordingMagicSize + 1] << 8));
    if (version < OldestRecordingFormatVersion || version > RecordingFormatVersion)
        RaiseError("recorded in format version " + std::to_string(version) +
                   "; this program reads versions " + std::to_string(OldestRecordingFormatVersion) +
                   " to " + std::to_string(RecordingFormatVersion));
    TRecording recording;
    bool haveHeader = false, haveTicks = false;
    uint64_t ticks = 0;
    size_t pos = RecordingFileStartBytes;
    while (pos < bytes.size()) {
        const std::string at = " at byte " + std::to_string(pos);
        const size_t left = bytes.size() - pos;
        if (left < BlockFrameBytes) RaiseError("cut short" + at + ": a block is incomplete");
        const uint8_t kind = bytes[pos];
        const uint32_t length = LittleEndian32(bytes.data() + pos + 1);
        if (length > MaxBlockBytes)
            RaiseError("damaged" + at + ": a block claims " + std::to_string(length) + " bytes");
        if (left < BlockFrameBytes + length)
            RaiseError("cut short" + at + ": the block needs " +
                       std::to_string(BlockFrameBytes + length) + " bytes, the file has " +
                       std::to_string(left) + " left");
        const uint8_t* payload = bytes.data() + pos + 5;
        const uint32_t stored = LittleEndian32(payload + length);
        // The checksum comes before any parsing, so damaged bytes are reported as such and not as
        // some odd field.
        if (Crc32(payload, length) != stored)
            RaiseError("damaged" + at + ": the block's checksum does not match its contents");
        TPayloadReader in(payload, length, pos + 5);
        if (!haveHeader && kind != HeaderBlockKind)
            RaiseError("damaged" + at + ": the file does not start with its header");
        if (recording.End) RaiseError("damaged" + at + ": blocks after the end block");
        switch (kind) {
        case HeaderBlockKind:
            if (haveHeader) RaiseError("damaged" + at + ": a second header");
            recording.Header = ReadHeader(in);
            haveHeader = true;
            break;
        case TickBlockKind:
            ReadTicks(payload, length, pos + 5, recording, ticks, !haveTicks, keepRecords);
            // Notes the payload's place as an offset into the file, past the kind and length
            // bytes; the cursor finds the block again by it.
            if (!keepRecords) recording.TickBlocks.push_back({pos + 5, length});
            haveTicks = true;
            break;
        case FilesBlockKind:
            // In a version 1 file this kind is as unknown as any other.
            if (version < 2)
                RaiseError("damaged" + at + ": unknown block kind " + std::to_string(kind));
            ReadFiles(in, recording.Header.Files);
            if (!in.AtEnd()) in.Fail("the file block has bytes after its last field");
            break;
        case EndBlockKind:
            recording.End = ReadEnd(in);
            // The end must agree with what was decoded, which shows up a tick block missing just
            // before it.
            if (recording.End->Ticks != ticks)
                in.Fail("the end says " + std::to_string(recording.End->Ticks) +
                        " ticks, the blocks hold " + std::to_string(ticks));
            break;
        default:
            RaiseError("damaged" + at + ": unknown block kind " + std::to_string(kind));
        }
        pos += BlockFrameBytes + length;
    }
    if (!haveHeader) RaiseError("cut short: the header is missing");
    // The ticks the blocks hold themselves; TickCount adds the first tick back.
    recording.BlockTicks = ticks - recording.FirstTick;
    return recording;
}

} // namespace

TRecording ReadRecording(const std::vector<uint8_t>& bytes) {
    return ReadRecordingBlocks(bytes, true);
}

// Checks the whole file first, so that damage is found before a replay starts and not in the
// middle of it. The bytes can be moved afterwards because the blocks are kept as offsets, not
// pointers.
TRecording ReadRecordingToReplay(std::vector<uint8_t> bytes) {
    TRecording recording = ReadRecordingBlocks(bytes, false);
    recording.Bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return recording;
}

TRecordCursor::TRecordCursor(const TRecording& recording) : FRecording(recording) {
    Advance();
}

// Moves to the next record; FHave stays false at the end. FNext counts records when they were
// kept, and blocks when they are decoded from the bytes. The loop goes on past a block without
// records, which holds a sync and nothing else.
void TRecordCursor::Advance() {
    FHave = false;
    if (!FRecording.Bytes) {
        if (FNext < FRecording.Records.size()) {
            FRecord = FRecording.Records[FNext++];
            FHave = true;
        }
        return;
    }
    for (;;) {
        if (FBlock && FBlock->Next(FRecord)) {
            FHave = true;
            return;
        }
        if (FNext >= FRecording.TickBlocks.size()) return;
        const TRecording::TBlock& block = FRecording.TickBlocks[FNext++];
        FBlock.emplace(FRecording.Bytes->data() + block.Offset, block.Size, block.Offset);
    }
}

// The checksum is taken over the pixels low byte first, so that machines of either byte order
// agree: 0x1234 counts as 34 12. On a little-endian machine memory already looks like that, and
// one pass does it.
uint32_t PictureChecksum(const std::vector<uint16_t>& pixels) {
    if constexpr (std::endian::native == std::endian::little)
        return Crc32(pixels.data(), pixels.size() * sizeof(uint16_t));
    uint32_t crc = 0;
    for (const uint16_t pixel : pixels) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8)};
        crc = Crc32(bytes, 2, crc);
    }
    return crc;
}

std::string ChecksumText(uint32_t checksum) {
    // Eight digits and the closing zero; 0x1F gives 0000001f.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", checksum);
    return text;
}
