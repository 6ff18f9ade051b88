#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/Recorder.h"
#include "app/Recording.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"
#include "tests/support/ScratchDir.h"

namespace {

TRecord Tick(TPoint pointer, bool left, uint32_t rate) {
    TRecord r;
    r.Kind = TRecordKind::Tick;
    r.Tick = {pointer, left, rate};
    return r;
}

TRecord Poll(uint64_t states, TPoint pointer, bool left) {
    TRecord r;
    r.Kind = TRecordKind::Poll;
    r.Poll = {states, pointer, left};
    return r;
}

// A game of every kind of record: the pointer moving, a button, the rate settling, quiet ticks,
// keys, a character and the focus.
TRecording SampleRecording() {
    TRecording rec;
    rec.Header.ProgramVersion = "1.2.3";
    rec.Header.Language = "en";
    rec.Header.FullScreen = true;
    rec.Header.SettingsFile = std::vector<uint8_t>{'[', 'S', ']', '\n'};
    rec.Header.Files = {{"data/com.dgr", 1234, 0xDEADBEEF}, {"data/en/com.dtx", 5, 7}};
    std::vector<TRecord>& r = rec.Records;
    r.push_back(Tick({0, 0}, false, 0));
    r.push_back(Poll(0, {0, 0}, false));
    r.push_back(Tick({320, 220}, false, 0));
    r.push_back(Poll(1u << 3, {320, 220}, false));
    r.push_back(Tick({320, 220}, true, 100));
    // State 35 is the highest of the 36 there are and needs a 64-bit shift. The polled pointer
    // differs from the tick's and has a negative part and a large one, so that both are tried in
    // the encoding.
    r.push_back(Poll((uint64_t{1} << 35) | (1u << 4), {-7, 90000}, true));
    TRecord quiet;
    quiet.Kind = TRecordKind::Quiet;
    // One record stands for 500 ticks, which with the four Tick records around it makes the 504 of
    // the end.
    quiet.Count = 500;
    r.push_back(quiet);
    TRecord key;
    key.Kind = TRecordKind::KeyDown;
    key.Key = 13;
    key.Shift = 2;
    r.push_back(key);
    TRecord typed;
    typed.Kind = TRecordKind::KeyPress;
    typed.Char = static_cast<char>(0x9A); // cp1250 š
    r.push_back(typed);
    TRecord focus;
    focus.Kind = TRecordKind::Focus;
    r.push_back(focus);
    TRecord picture;
    picture.Kind = TRecordKind::Picture;
    picture.Picture = 0xCAFEF00D;
    r.push_back(picture);
    r.push_back(Tick({320, 220}, false, 99));
    rec.End = TRecordingEnd{504, 0, 0x12345678u};
    return rec;
}

// Gives the text of the error, or an empty string when the bytes read without one. Only EGameError
// is caught, so another kind of exception reaches the test and fails it.
std::string ReadError(const std::vector<uint8_t>& bytes) {
    try {
        ReadRecording(bytes);
    } catch (const EGameError& e) {
        return e.what();
    }
    return "";
}

TEST(RecordingTest, EveryKindOfRecordReadsBackAsWritten) {
    const TRecording rec = SampleRecording();
    const TRecording back = ReadRecording(EncodeRecording(rec));
    EXPECT_EQ(back.Header.ProgramVersion, "1.2.3");
    EXPECT_EQ(back.Header.Language, "en");
    EXPECT_TRUE(back.Header.FullScreen);
    EXPECT_EQ(back.Header.SettingsFile, rec.Header.SettingsFile);
    EXPECT_EQ(back.Header.Files, rec.Header.Files);
    ASSERT_EQ(back.Records.size(), rec.Records.size());
    for (size_t i = 0; i < rec.Records.size(); ++i) {
        const TRecord& want = rec.Records[i];
        const TRecord& got = back.Records[i];
        EXPECT_EQ(got.Kind, want.Kind) << i;
        // Tick and Poll are compared only for their own kinds, because the reader also fills them
        // in for a quiet record, where the sample never set them. The remaining fields are
        // compared for each record, so a value that strays into the wrong kind shows up.
        if (want.Kind == TRecordKind::Tick) {
            EXPECT_EQ(got.Tick, want.Tick) << i;
        }
        if (want.Kind == TRecordKind::Poll) {
            EXPECT_EQ(got.Poll, want.Poll) << i;
        }
        EXPECT_EQ(got.Count, want.Count) << i;
        EXPECT_EQ(got.Key, want.Key) << i;
        EXPECT_EQ(got.Shift, want.Shift) << i;
        EXPECT_EQ(got.Char, want.Char) << i;
        EXPECT_EQ(got.Focused, want.Focused) << i;
        EXPECT_EQ(got.Picture, want.Picture) << i;
    }
    // A quiet tick starts as the last and polls the last states at its own pointer.
    const TRecord& quiet = back.Records[6];
    // The last Tick record gives 320, 220 with the button down at rate 100. The states and the
    // button come from the last Poll record, but its pointer of -7, 90000 does not carry over.
    EXPECT_EQ(quiet.Tick, (TTickStart{{320, 220}, true, 100}));
    EXPECT_EQ(quiet.Poll, (TPollResult{(uint64_t{1} << 35) | (1u << 4), {320, 220}, true}));
    EXPECT_EQ(back.TickCount(), 504u);
    ASSERT_TRUE(back.End);
    EXPECT_EQ(back.End->PictureChecksum, 0x12345678u);
}

TEST(RecordingTest, AnUnchangedTickCostsNextToNothing) {
    TGameRecorder recorder(TRecordingHeader{}, TGameRecorder::CrashRecordingBytes);
    const TTickStart still{{100, 100}, false, 100};
    const TPollResult polled{0, {100, 100}, false};
    for (int i = 0; i < 100; ++i) { // the first second: the state settles
        recorder.TickStarting(still);
        recorder.Polled(polled);
        recorder.TickEnded();
    }
    // Measured after the first 100 ticks, so that the cost of the first records is left out of the
    // difference.
    const size_t settled = recorder.KeptBytes();
    for (int i = 0; i < 360000; ++i) { // an hour of standing still
        recorder.TickStarting(still);
        recorder.Polled(polled);
        recorder.TickEnded();
    }
    const TRecording back = ReadRecording(recorder.FileBytes(std::nullopt));
    EXPECT_EQ(back.TickCount(), 360100u);
    // 360000 more ticks may add at most 7 bytes, which rules out a record for each of them.
    EXPECT_LT(recorder.KeptBytes() - settled, 8u);
}

TEST(RecordingTest, TheCrashRecordingDropsItsOldestTicksAndKeepsItsHeader) {
    TRecordingHeader header;
    header.ProgramVersion = "9";
    TGameRecorder recorder(header, 2 * TGameRecorder::ChunkBytes);
    recorder.FileRead("data/com.dgr", {1, 2, 3});
    // A pointer that moves every tick fills a chunk in some thousands of ticks.
    for (int i = 0; i < 60000; ++i) {
        recorder.TickStarting(TTickStart{{i % 640, i % 480}, false, 100});
        recorder.Polled(TPollResult{static_cast<uint64_t>(i % 16), {i % 640, i % 480}, false});
        recorder.TickEnded();
    }
    EXPECT_LE(recorder.KeptBytes(), 2 * TGameRecorder::ChunkBytes);
    const TRecording back = ReadRecording(recorder.FileBytes(std::nullopt));
    EXPECT_GT(back.FirstTick, 0u);
    // What the crash message goes by to say that the recording cannot be replayed.
    EXPECT_EQ(recorder.DroppedTicks(), back.FirstTick);
    EXPECT_EQ(back.TickCount(), 60000u);
    EXPECT_EQ(back.Header.ProgramVersion, "9");
    ASSERT_EQ(back.Header.Files.size(), 1u);
    EXPECT_EQ(back.Header.Files[0].Checksum, Crc32("\1\2\3", 3));
    // The last tick is there as it was.
    const TRecord& last = back.Records.back();
    EXPECT_EQ(last.Kind, TRecordKind::Poll);
    EXPECT_EQ(last.Poll, (TPollResult{59999 % 16, {59999 % 640, 59999 % 480}, false}));
}

// Every tick reads back with the input it read, as a replay plays it: a tick alike to the last
// one goes into a quiet run only when its poll is its tick's own state, and a quiet run takes
// the pointer and button of its tick, not those of the poll before it.
TEST(RecordingTest, EveryTickReadsBackWithItsPollThroughTheQuietRuns) {
    const TTickStart up{{10, 10}, false, 100}, held{{10, 10}, true, 100};
    const struct {
        TTickStart Start;
        TPollResult Poll;
    } ticks[] = {
        {up, {0, {10, 10}, false}},
        {up, {0, {10, 10}, false}}, // quiet
        {up, {0, {10, 10}, true}},  // a quick click: down at the poll, up at the tick's start
        {up, {0, {10, 10}, false}}, // quiet again, the button up as the tick has it
        {up, {0, {12, 10}, false}}, // the pointer moved after the tick started
        {up, {0, {12, 10}, false}}, // as the last poll, not as the tick: no quiet tick
        {up, {0, {10, 10}, false}},
        {held, {0, {10, 10}, true}},
        {held, {0, {10, 10}, true}},  // quiet
        {held, {0, {10, 10}, false}}, // let go after the tick started
        {held, {0, {10, 10}, false}}, // as the last poll, not as the tick
        {held, {5, {10, 10}, true}},
        {held, {5, {10, 10}, true}}, // quiet, with the states of the last poll
    };
    TGameRecorder recorder(TRecordingHeader{}, TGameRecorder::CrashRecordingBytes);
    for (const auto& t : ticks) {
        recorder.TickStarting(t.Start);
        recorder.Polled(t.Poll);
        recorder.TickEnded();
    }
    const TRecording back = ReadRecording(recorder.FileBytes(std::nullopt));
    std::vector<std::pair<TTickStart, TPollResult>> played;
    for (size_t i = 0; i < back.Records.size(); ++i) {
        const TRecord& r = back.Records[i];
        if (r.Kind == TRecordKind::Quiet)
            played.insert(played.end(), r.Count, {r.Tick, r.Poll});
        else if (r.Kind == TRecordKind::Tick && i + 1 < back.Records.size() &&
                 back.Records[i + 1].Kind == TRecordKind::Poll)
            played.emplace_back(r.Tick, back.Records[++i].Poll);
    }
    ASSERT_EQ(played.size(), std::size(ticks));
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].first, ticks[i].Start) << "tick " << i;
        EXPECT_EQ(played[i].second, ticks[i].Poll) << "tick " << i;
    }
}

// A tick of a pointer that moves every tick, the costliest to keep.
void MovingTick(TGameRecorder& recorder, uint64_t i) {
    const TPoint at{static_cast<int>(i % 640), static_cast<int>(i % 480)};
    recorder.TickStarting(TTickStart{at, false, 100});
    recorder.Polled(TPollResult{i % 16, at, false});
    recorder.TickEnded();
}

// Far more ticks than 8 MB of the costliest ones hold.
constexpr uint64_t TicksPastTheBound = 4'000'000;

// The game's crash recorder is made with exactly its bound: reaching it, it drops its oldest
// ticks and goes on, so that the ticks before a crash are always kept.
TEST(RecordingTest, AtExactlyItsBoundTheCrashRecordingDropsItsOldestTicksAndGoesOn) {
    TGameRecorder recorder(TRecordingHeader{}, TGameRecorder::CrashRecordingBytes);
    uint64_t ticks = 0;
    while (recorder.DroppedTicks() == 0 && ticks < TicksPastTheBound)
        MovingTick(recorder, ticks++);
    ASSERT_GT(recorder.DroppedTicks(), 0u) << "the ring never dropped a tick";
    for (int more = 0; more < 1000; ++more)
        MovingTick(recorder, ticks++);
    EXPECT_TRUE(recorder.Complete());
    EXPECT_LE(recorder.KeptBytes(), TGameRecorder::CrashRecordingBytes);
    const TRecording back = ReadRecording(recorder.FileBytes(std::nullopt));
    EXPECT_EQ(back.TickCount(), ticks);
    EXPECT_EQ(back.Records.back().Poll, (TPollResult{(ticks - 1) % 16,
                                                     {static_cast<int>((ticks - 1) % 640),
                                                      static_cast<int>((ticks - 1) % 480)},
                                                     false}));
}

// A recording the player asked for keeps every tick; one that reached its bound in memory stops
// there and must not claim the picture the game ended on, which its replay cannot reach.
TEST(RecordingTest, ARecordingCutAtItsBoundClaimsNoLastPicture) {
    TGameRecorder recorder(TRecordingHeader{},
                           TGameRecorder::CrashRecordingBytes + TGameRecorder::ChunkBytes);
    uint64_t ticks = 0;
    while (recorder.Complete() && ticks < TicksPastTheBound)
        MovingTick(recorder, ticks++);
    ASSERT_FALSE(recorder.Complete()) << "the recording never reached its bound";
    for (int more = 0; more < 1000; ++more)
        MovingTick(recorder, ticks++);
    const TRecording back = ReadRecording(recorder.FileBytes(0x1234ABCDu));
    ASSERT_TRUE(back.End.has_value());
    EXPECT_EQ(back.End->PictureChecksum, std::nullopt);
    EXPECT_LT(back.TickCount(), ticks);
    EXPECT_EQ(back.FirstTick, 0u);

    // Within its bound the same recording names it.
    TGameRecorder whole(TRecordingHeader{},
                        TGameRecorder::CrashRecordingBytes + TGameRecorder::ChunkBytes);
    for (uint64_t i = 0; i < 1000; ++i)
        MovingTick(whole, i);
    EXPECT_EQ(ReadRecording(whole.FileBytes(0x1234ABCDu)).End->PictureChecksum, 0x1234ABCDu);
}

// What the signal handler writes: every tick so far, the one it came in among them, even when
// that one had not been told apart from a quiet one yet.
TEST(RecordingTest, TheRecordingWrittenAfterASignalHoldsTheTickItCameIn) {
    TScratchDir folder("recording");
    TGameRecorder recorder(TRecordingHeader{}, TGameRecorder::CrashRecordingBytes);
    const TTickStart still{{5, 5}, false, 100};
    for (int i = 0; i < 50; ++i) {
        recorder.TickStarting(still);
        recorder.Polled(TPollResult{0, {5, 5}, false});
        recorder.TickEnded();
    }
    recorder.TickStarting(still); // the signal comes before this tick has polled
    const std::string file = folder.File("crash.kvr");
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(recorder.WriteAfterSignal(fd, 11));
    close(fd);
    const TRecording back = ReadRecording(ReadWholeFile(file));
    ASSERT_TRUE(back.End);
    EXPECT_EQ(back.End->Signal, 11);
    // 50 finished ticks and the one just begun make 51. The end written here carries the signal
    // but no checksum of a picture.
    EXPECT_EQ(back.End->Ticks, 51u);
    EXPECT_FALSE(back.End->PictureChecksum);
    EXPECT_EQ(back.TickCount(), 51u);
    // The tick that was begun stands last as a Tick record with no Poll after it, although it
    // looked like the quiet ones before it.
    EXPECT_EQ(back.Records.back().Kind, TRecordKind::Tick);
}

// Written as the game goes, the file is a recording at every moment: up to its last block
// while the game runs (so that a kill leaves that much), whole at its end, whichever way the game
// ends, with the data files read on the way.
TEST(RecordingTest, AStreamedRecordingIsReadableAsTheGameGoesAndWholeAtItsEnd) {
    for (const int signal : {0, 15}) {
        SCOPED_TRACE(signal);
        TScratchDir folder("recording");
        const std::string file = folder.File("stream.kvr");
        std::string reason;
        const int fd = OpenForWriting(file, reason);
        ASSERT_GE(fd, 0) << reason;
        TRecordingHeader header;
        header.ProgramVersion = "9";
        TGameRecorder recorder(header, TGameRecorder::CrashRecordingBytes);
        ASSERT_TRUE(recorder.StreamTo(fd));
        recorder.FileRead("data/com.dgr", {1, 2, 3});
        const auto play = [&recorder](int from, int to) {
            for (int i = from; i < to; ++i) {
                recorder.TickStarting(TTickStart{{i % 640, 10}, false, 100});
                recorder.Polled(TPollResult{0, {i % 640, 10}, false});
                recorder.TickEnded();
            }
        };
        play(0, 1200);
        const TRecording running = ReadRecording(ReadWholeFile(file));
        EXPECT_EQ(running.TickCount(), 2 * TGameRecorder::StreamTicks);
        EXPECT_FALSE(running.End);
        EXPECT_EQ(running.Header.ProgramVersion, "9");
        ASSERT_EQ(running.Header.Files.size(), 1u);
        EXPECT_EQ(running.Header.Files[0].Name, "data/com.dgr");

        recorder.FileRead("data/ig.dgr", {4});
        play(1200, 1300);
        recorder.TickStarting(TTickStart{{1, 1}, true, 100}); // the tick a signal comes in
        if (signal) {
            ASSERT_TRUE(recorder.FinishStreamAfterSignal(signal));
            close(fd);
        } else {
            ASSERT_TRUE(recorder.FinishStream(0xABCD));
        }
        const TRecording whole = ReadRecording(ReadWholeFile(file));
        EXPECT_EQ(whole.TickCount(), 1301u);
        ASSERT_TRUE(whole.End);
        EXPECT_EQ(whole.End->Signal, signal);
        EXPECT_EQ(whole.End->PictureChecksum,
                  signal ? std::nullopt : std::optional<uint32_t>(0xABCD));
        ASSERT_EQ(whole.Header.Files.size(), 2u);
        EXPECT_EQ(whole.Header.Files[1].Name, "data/ig.dgr");
        EXPECT_EQ(whole.Records.back().Tick, (TTickStart{{1, 1}, true, 100}));
    }
}

// Tries each length from zero to one byte less than the whole. A file that stops exactly between
// two blocks still reads, only without its End. At the other lengths the reader must say that the
// file is cut short or is no recording.
TEST(RecordingTest, EveryCutOfAFileIsEitherWholeBlocksOrSaidToBeCutShort) {
    const std::vector<uint8_t> whole = EncodeRecording(SampleRecording());
    size_t readable = 0;
    for (size_t size = 0; size < whole.size(); ++size) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        const std::string error = ReadError(cut);
        if (error.empty()) {
            ++readable;
            EXPECT_FALSE(ReadRecording(cut).End) << size;
        } else {
            EXPECT_TRUE(error.find("cut short") != std::string::npos ||
                        error.find("not a recording") != std::string::npos)
                << size << ": " << error;
        }
    }
    // After the header, after the tick block: the places where a block ends.
    EXPECT_EQ(readable, 2u);
}

// A block of one kind with a valid checksum around the payload.
std::vector<uint8_t> WithBlock(uint8_t kind, const std::vector<uint8_t>& payload) {
    // The block follows a proper file start and an empty header. It is the kind in one byte, the
    // payload's size in four bytes with the lowest first, the payload, and its CRC in four bytes
    // in the same order. As the checksum is right, the reader gets as far as the fault inside the
    // payload.
    std::vector<uint8_t> out = EncodeFileStart();
    const std::vector<uint8_t> header = EncodeHeaderBlock(TRecordingHeader{});
    out.insert(out.end(), header.begin(), header.end());
    out.push_back(kind);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(payload.size() >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    const uint32_t crc = Crc32(payload.data(), payload.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return out;
}

// A tick block's sync of an all-zero state at tick 0, then the given record bytes.
std::vector<uint8_t> TickPayload(const std::vector<uint8_t>& records) {
    constexpr size_t ZeroSyncBytes = 9;
    // Sized once: GCC 12 takes an insert into a vector of a constant size for a write past it.
    std::vector<uint8_t> payload(ZeroSyncBytes + records.size(), 0);
    std::copy(records.begin(), records.end(), payload.begin() + ZeroSyncBytes);
    return payload;
}

// Read to be replayed, a recording keeps its file rather than its records (each 60 bytes and
// more in memory, for a record of one byte): the cursor yields them as ReadRecording does.
TEST(RecordingTest, ARecordingReadToReplayKeepsItsFileAndYieldsTheSameRecords) {
    TRecording many = SampleRecording();
    for (int i = 0; i < 10000; ++i)
        many.Records.push_back(Tick({i % 640, 3}, i % 2 == 0, 100));
    many.End = TRecordingEnd{many.TickCount(), 0, std::nullopt};
    const std::vector<uint8_t> bytes = EncodeRecording(many);
    const TRecording whole = ReadRecording(bytes);
    const TRecording kept = ReadRecordingToReplay(bytes);
    EXPECT_TRUE(kept.Records.empty());
    EXPECT_GT(kept.TickBlocks.size(), 1u);
    EXPECT_EQ(kept.TickCount(), whole.TickCount());
    EXPECT_EQ(kept.Header, whole.Header);
    for (const TRecording* recording : {&whole, &kept}) {
        TRecordCursor cursor(*recording);
        size_t i = 0;
        for (; cursor.Current(); cursor.Advance(), ++i) {
            ASSERT_LT(i, whole.Records.size());
            ASSERT_EQ(*cursor.Current(), whole.Records[i]) << i;
        }
        EXPECT_EQ(i, whole.Records.size());
    }
}

TEST(RecordingTest, DamageIsNamedWithWhatIsWrong) {
    const std::vector<uint8_t> good = EncodeRecording(SampleRecording());
    const size_t firstPayloadByte = RecordingFileStartBytes + 5;
    struct TCase {
        const char* Name;
        std::function<std::vector<uint8_t>()> Bytes;
        const char* Message;
    };
    const TCase cases[] = {
        {"another file", [] { return std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0}; },
         "not a recording"},
        {"a later format",
         [&] {
             std::vector<uint8_t> b = good;
             b[RecordingMagicSize] = 3;
             return b;
         },
         "recorded in format version 3; this program reads versions 1 to 2"},
        {"a flipped byte",
         [&] {
             std::vector<uint8_t> b = good;
             b[firstPayloadByte + 2] ^= 0x20;
             return b;
         },
         "checksum does not match"},
        {"a block claiming gigabytes",
         [&] {
             std::vector<uint8_t> b = good;
             b[RecordingFileStartBytes + 4] = 0x7F;
             return b;
         },
         "claims"},
        {"ticks before the header",
         [] {
             std::vector<uint8_t> b = EncodeFileStart();
             const std::vector<uint8_t> end = EncodeEndBlock(TRecordingEnd{});
             b.insert(b.end(), end.begin(), end.end());
             return b;
         },
         "does not start with its header"},
        {"an unknown record", [] { return WithBlock(TickBlockKind, TickPayload({0xF0})); },
         "unknown record 0xf0"},
        // 2^32 - 1 quiet ticks in seven bytes: hours of replay for nothing.
        {"more ticks than a game holds",
         [] {
             return WithBlock(TickBlockKind, TickPayload({0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
         },
         "more ticks than a recording holds (100 hours of play)"},
        {"states beyond the 36 of the set",
         [] {
             return WithBlock(TickBlockKind,
                              TickPayload({0x21, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}));
         },
         "input states are out of range"},
        {"a record cut by its block's end",
         [] {
             return WithBlock(TickBlockKind, TickPayload({0x11, 0x80}));
         },
         "runs past the end of its block"},
        {"a run of no ticks",
         [] {
             return WithBlock(TickBlockKind, TickPayload({0x30, 0}));
         },
         "a run of no quiet ticks"},
        {"an end that counts other ticks",
         [] {
             return WithBlock(EndBlockKind, {5, 0, 0});
         },
         "the end says 5 ticks, the blocks hold 0"},
        {"a pointer far off any screen",
         [] {
             return WithBlock(TickBlockKind, TickPayload({0x11, 0xFF, 0xFF, 0xFF, 0x0F, 0}));
         },
         "pointer position is out of range"},
        {"an unknown block", [] { return WithBlock('Z', {}); }, "unknown block kind"},
    };
    for (const TCase& c : cases) {
        const std::string error = ReadError(c.Bytes());
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Name << ": " << error;
    }
}

} // namespace
