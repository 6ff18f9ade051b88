#include "app/Replay.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/CommandLine.h"
#include "app/Recorder.h"
#include "engine/Random.h"
#include "platform/Mouse.h"
#include "platform/Surface.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"

namespace {
// Far beyond a recording of a hundred hours.
constexpr size_t MaxRecordingBytes = size_t{512} << 20;
constexpr size_t MaxListedDifferences = 3;
} // namespace

void TGameReplay::Attach(TF& form) {
    form.Tap = this;
    form.DXInput.PollTap = this;
}

void TGameReplay::Diverge(const std::string& what) {
    if (FDivergence.empty())
        FDivergence = "at tick " + std::to_string(FTicks) + " the game " + what;
}

void TGameReplay::Apply(TF& form, const TTickStart& start, const TPollResult* poll) {
    SimulateMouse(start.Pointer, start.LeftButton);
    form.DXTimer.FixFrameRate(start.FrameRate);
    FExpectPoll = poll != nullptr;
    if (poll) FPoll = *poll;
    ++FTicks;
}

bool TGameReplay::TickStarting(TF& form) {
    if (FExpectPoll) Diverge("did not read its input where the recorded one did");
    if (!FDivergence.empty()) {
        form.Close();
        return false;
    }
    if (FQuietLeft > 0) {
        --FQuietLeft;
        Apply(form, FQuiet->Tick, &FQuiet->Poll);
        return true;
    }
    const std::vector<TRecord>& records = FRecording.Records;
    while (FNext < records.size()) {
        const TRecord& r = records[FNext++];
        switch (r.Kind) {
        case TRecordKind::KeyDown:
            form.HandleKeyDown(r.Key, r.Shift);
            if (form.Closed()) return false;
            break;
        case TRecordKind::KeyPress:
            form.HandleKeyPress(r.Char);
            break;
        case TRecordKind::Focus:
            break;
        case TRecordKind::Picture:
            if (PictureChecksum(std::as_const(form.DxDraw.Surface).Pixels()) != r.Picture) {
                Diverge("ended on another picture than the recorded one");
                form.Close();
                return false;
            }
            break;
        case TRecordKind::Tick: {
            const bool polled = FNext < records.size() && records[FNext].Kind == TRecordKind::Poll;
            Apply(form, r.Tick, polled ? &records[FNext].Poll : nullptr);
            if (polled) ++FNext;
            return true;
        }
        case TRecordKind::Quiet:
            FQuiet = &r;
            FQuietLeft = r.Count - 1;
            Apply(form, r.Tick, &r.Poll);
            return true;
        case TRecordKind::Poll:
            Diverge("ran no tick where the recorded one read its input");
            form.Close();
            return false;
        }
    }
    // Every recorded tick has been played: a game that was still running ends here.
    form.Close();
    return false;
}

void TGameReplay::Polled(TInputPoll& poll) {
    if (!FExpectPoll) {
        Diverge("read its input where the recorded one did not");
        return;
    }
    poll.States = std::bitset<36>(FPoll.States);
    poll.Pointer = FPoll.Pointer;
    poll.LeftButton = FPoll.LeftButton;
    FExpectPoll = false;
}

void TGameReplay::GameClosing(TF& form) {
    FLastPicture.GameClosing(std::as_const(form.DxDraw.Surface).Pixels());
}

bool TGameReplay::PlayerKeyDown(TF& form, uint16_t key, TShiftState) {
    if (key == VK_ESCAPE) {
        FStopped = true;
        form.Close();
    }
    return false;
}

int TGameReplay::Report(const TSurface& lastPicture, std::string& text) const {
    const uint32_t picture = FLastPicture.At(lastPicture.Pixels());
    const uint64_t recorded = FRecording.TickCount();
    text = "replayed " + std::to_string(FTicks) + " of " + std::to_string(recorded) +
           " ticks; last picture " + ChecksumText(picture) + "\n";
    if (FStopped) {
        text += "stopped by Escape\n";
        return 0;
    }
    if (!FDivergence.empty()) {
        text += "the replay went its own way: " + FDivergence + "\n";
        return 1;
    }
    const std::optional<TRecordingEnd>& end = FRecording.End;
    if (!end) {
        text += "the recording has no end (the recorded game was stopped without writing it)\n";
        return 0;
    }
    if (end->Signal != 0) {
        text += "the recorded game was stopped by signal " + std::to_string(end->Signal) +
                " during tick " + std::to_string(end->Ticks) + "\n";
        return 0;
    }
    if (!end->PictureChecksum) return 0;
    if (*end->PictureChecksum == picture) {
        text += "the same as the recorded game's last picture\n";
        return 0;
    }
    text += "the recorded game's last picture was " + ChecksumText(*end->PictureChecksum) + "\n";
    return 1;
}

TRecording LoadRecording(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    switch (ReadRegularFile(fileName, MaxRecordingBytes, bytes)) {
    case TFileRead::Ok:
        break;
    case TFileRead::TooLarge:
        RaiseError(fileName + ": larger than any recording (" +
                   std::to_string(MaxRecordingBytes >> 20) + " MB)");
    default:
        RaiseError(fileName + ": cannot be read");
    }
    try {
        return ReadRecording(bytes);
    } catch (const EGameError& e) {
        RaiseError(fileName + ": " + e.what());
    }
}

std::string ReplayObstacle(const TRecording& recording, const std::string& language) {
    const TRecordingHeader& header = recording.Header;
    std::vector<std::string> obstacles;
    if (header.ProgramVersion != ProgramVersion)
        obstacles.push_back("it was recorded by version " + header.ProgramVersion +
                            ", this is version " + ProgramVersion);
    if (header.Language != language)
        obstacles.push_back("it was recorded in the language " + header.Language +
                            ", this replay plays " + language + " (--lang " + header.Language +
                            ")");
    std::vector<std::string> differing;
    for (const TRecordedFile& file : header.Files) {
        std::vector<uint8_t> bytes;
        const bool same = ReadRegularFile(Locations::DataPath(file.Name), MaxDataFileBytes,
                                          bytes) == TFileRead::Ok &&
                          bytes.size() == file.Size &&
                          Crc32(bytes.data(), bytes.size()) == file.Checksum;
        if (!same) differing.push_back(file.Name);
    }
    if (!differing.empty()) {
        std::string names;
        for (size_t i = 0; i < differing.size() && i < MaxListedDifferences; ++i)
            names += (i ? ", " : "") + differing[i];
        if (differing.size() > MaxListedDifferences)
            names +=
                " and " + std::to_string(differing.size() - MaxListedDifferences) + " other files";
        obstacles.push_back("its data differs from the data here: " + names);
    }
    if (recording.FirstTick > 0)
        obstacles.push_back("its first " + std::to_string(recording.FirstTick) +
                            " ticks were dropped (a crash recording keeps the last " +
                            std::to_string(TGameRecorder::CrashRecordingBytes >> 20) +
                            " MB of a game)");
    std::string text;
    for (const std::string& o : obstacles)
        text += (text.empty() ? "" : "; ") + o;
    return text;
}

TReplayStart::TReplayStart(const TRecordingHeader& header)
    : FPlayersFolder(Locations::SettingsFolder()) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "kelvora-replay-XXXXXX");
    if (!mkdtemp(pattern.data())) RaiseError("no folder for the replay's settings: " + pattern);
    FFolder = pattern + "/";
    if (header.SettingsFile) WriteWholeFile(FFolder + "Config.ini", *header.SettingsFile);
    Locations::UseSettingsFolder(FFolder);
    // The generator as the recorded game found it.
    ResetRandom(header.RandomSeed);
}

TReplayStart::~TReplayStart() {
    Locations::UseSettingsFolder(FPlayersFolder);
    std::error_code ec;
    std::filesystem::remove_all(FFolder, ec);
}
