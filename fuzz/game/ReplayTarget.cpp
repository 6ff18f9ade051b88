#include "fuzz/game/ReplayTarget.h"

#include <cstdlib>
#include <stdexcept>

#include "app/Language.h"
#include "app/Main.h"
#include "app/Recording.h"
#include "app/Replay.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/core/Locations.h"

namespace {

// Some seconds of play: enough to reach the menus' screens, few enough for many runs a minute.
constexpr uint64_t MaxFuzzReplayTicks = 400;

// The records of the first ticks only: the replay ends where they end.
TRecording FirstTicks(TRecording recording) {
    uint64_t ticks = 0;
    size_t kept = 0;
    while (kept < recording.Records.size() && ticks < MaxFuzzReplayTicks)
        ticks += TicksOf(recording.Records[kept++]);
    recording.Records.resize(kept);
    recording.End.reset();
    return recording;
}

// Mutations would mostly break the blocks' checksums and stop at the reader, which the reader's
// own target fuzzes: here every block's checksum is made right, so that the records reach the
// game.
std::vector<uint8_t> WithChecksumsMended(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t pos = RecordingFileStartBytes;
    while (pos + BlockFrameBytes <= bytes.size()) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= uint32_t{bytes[pos + 1 + i]} << (8 * i);
        if (length > bytes.size() - pos - BlockFrameBytes) break;
        const uint32_t crc = Crc32(bytes.data() + pos + 5, length);
        for (int i = 0; i < 4; ++i)
            bytes[pos + 5 + length + i] = static_cast<uint8_t>(crc >> (8 * i));
        pos += BlockFrameBytes + length;
    }
    return bytes;
}

void PrepareGame() {
    static const bool prepared = [] {
        const char* data = std::getenv("GAME_FUZZ_DATA");
        if (!data || !*data) throw std::logic_error("GAME_FUZZ_DATA names no data folder");
        Application::Initialize(true);
        SetSleepEnabled(false);
        Locations::UseDataFolder(data);
        UseLanguage(CzechLanguage);
        return true;
    }();
    (void)prepared;
}

} // namespace

void FuzzGameReplay(const uint8_t* data, size_t size) {
    PrepareGame();
    // Where the recorded data differs from the data here the game may go another way: that is
    // what the replay reports, not a fault, so the files are not compared.
    const TRecording recording = FirstTicks(ReadRecording(WithChecksumsMended(data, size)));
    if (recording.FirstTick > 0) return;
    const TReplayStart start(recording.Header);
    TGameReplay replay(recording);
    {
        TF form;
        replay.Attach(form);
        form.Show();
        if (recording.Header.FullScreen) form.ToggleFullScreen();
        while (!form.Closed() && form.DXTimer.Enabled && replay.Ticks() <= MaxFuzzReplayTicks)
            form.DXTimerTimer(0);
    }
    // The messages the game showed are kept headless: a run must not grow them without end.
    TakeReportedErrors();
}

TFuzzTarget GameFuzzTargetByName(std::string_view name) {
    return name == "game_replay" ? FuzzGameReplay : nullptr;
}
