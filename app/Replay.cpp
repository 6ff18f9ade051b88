#include "app/Replay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "app/CommandLine.h"
#include "app/Recorder.h"
#include "engine/Random.h"
#include "platform/FontFiles.h"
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

// The form keeps pointers to this object, so it must stay alive for as long as the form may call
// it.
void TGameReplay::Attach(TF& form) {
    form.Tap = this;
    form.DXInput.PollTap = this;
}

// Keeps the first difference only, since later ones may just follow from it.
void TGameReplay::Diverge(const std::string& what) {
    if (FDivergence.empty())
        FDivergence = "at tick " + std::to_string(FTicks) + " the game " + what;
}

void TGameReplay::Apply(TF& form, const TTickStart& start, const TPollResult* poll) {
    SimulateMouse(start.Pointer, start.LeftButton);
    form.DXTimer.FixFrameRate(start.FrameRate);
    // Null means the recorded tick read no input, so Polled will report a read in this tick.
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
        Apply(form, FQuiet.Tick, &FQuiet.Poll);
        return true;
    }
    while (const TRecord* current = FNext.Current()) {
        const TRecord r = *current;
        FNext.Advance();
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
            const TRecord* next = FNext.Current();
            const bool polled = next && next->Kind == TRecordKind::Poll;
            Apply(form, r.Tick, polled ? &next->Poll : nullptr);
            if (polled) FNext.Advance();
            return true;
        }
        case TRecordKind::Quiet:
            FQuiet = r;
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
    // The tick a signal stopped was recorded up to the signal: its poll may not have come yet.
    const bool cutTick =
        FRecording.End && FRecording.End->Signal != 0 && FTicks == FRecording.TickCount();
    if (!FExpectPoll && !cutTick) {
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
    // Tested first, so a stop by Escape returns 0 even when a divergence was noted.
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

namespace {

// Why a file that ReadRegularFile did not read cannot be read.
std::string ReadFailure(const std::string& fileName, TFileRead result) {
    struct stat st;
    if (result == TFileRead::Missing || stat(fileName.c_str(), &st) != 0)
        return "it does not exist";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
    if (!S_ISREG(st.st_mode)) return "it is a device";
    if (access(fileName.c_str(), R_OK) != 0) return std::strerror(errno);
    return "reading it failed";
}

// Printed as it is where it is plain text; a byte that a terminal would take as a command (an
// escape sequence in a crafted file) as \xNN.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

bool IsFontFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

bool IsDataFile(const std::string& name) {
    return name.rfind("data/", 0) == 0;
}

// A name the game itself reads: a data file ("data/...", never out of the folder), or a font it
// drew with. A recording that names anything else was not made by the game.
bool IsGameFile(const std::string& name) {
    const std::filesystem::path path(name);
    for (const auto& part : path)
        if (part == "..") return false;
    return IsDataFile(name) || (path.is_absolute() && IsFontFile(path));
}

// What is here under a recorded name, as the recording would list it: the data file of that
// name. A font drawn with that is not there with the recorded contents is here too where this
// system keeps a font file of its file name with them (the browser page's data/fonts/ hold
// copies of the desktop's fonts), or where it is one of the game's own data files (which the
// desktop may find among the system's fonts as well).
std::optional<TRecordedFile> FileHere(const TRecordedFile& file,
                                      const std::vector<TRecordedFile>& files) {
    const auto read = [&](const std::string& path) -> std::optional<TRecordedFile> {
        std::vector<uint8_t> bytes;
        if (ReadRegularFile(path, MaxDataFileBytes, bytes) != TFileRead::Ok) return std::nullopt;
        return TRecordedFile{file.Name, bytes.size(), Crc32(bytes.data(), bytes.size())};
    };
    std::optional<TRecordedFile> here = read(Locations::DataPath(file.Name));
    if (here == file || !IsFontFile(file.Name)) return here;
    const std::string elsewhere =
        FontFiles::FindFile(std::filesystem::path(file.Name).filename().string());
    if (!elsewhere.empty() && read(elsewhere) == file) return file;
    for (const TRecordedFile& own : files)
        if (own.Name != file.Name && own.Size == file.Size && own.Checksum == file.Checksum &&
            IsDataFile(own.Name) && IsGameFile(own.Name) &&
            read(Locations::DataPath(own.Name)) == file)
            return file;
    return here;
}

} // namespace

TRecording LoadRecording(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    switch (const TFileRead result = ReadRegularFile(fileName, MaxRecordingBytes, bytes)) {
    case TFileRead::Ok:
        break;
    case TFileRead::TooLarge:
        RaiseError(fileName + ": larger than any recording (" +
                   std::to_string(MaxRecordingBytes >> 20) + " MB)");
    default:
        RaiseError(fileName + ": cannot be read: " + ReadFailure(fileName, result));
    }
    try {
        return ReadRecordingToReplay(std::move(bytes));
    } catch (const EGameError& e) {
        RaiseError(fileName + ": " + e.what());
    }
}

std::string ReplayObstacle(const TRecording& recording, const std::string& language) {
    const TRecordingHeader& header = recording.Header;
    std::vector<std::string> obstacles;
    if (header.ProgramVersion != ProgramVersion)
        obstacles.push_back("it was recorded by version " + Escaped(header.ProgramVersion) +
                            ", this is version " + ProgramVersion);
    if (header.Language != language)
        obstacles.push_back("it was recorded in the language " + Escaped(header.Language) +
                            ", this replay plays " + language + " (--lang " +
                            Escaped(header.Language) + ")");
    std::vector<std::string> differing;
    // Each file is read once, however often it is named.
    std::map<std::string, std::optional<TRecordedFile>> here;
    for (const TRecordedFile& file : header.Files) {
        if (!IsGameFile(file.Name)) {
            obstacles.push_back("it names a file that is not the game's: " + Escaped(file.Name));
            break;
        }
        auto [found, added] = here.try_emplace(file.Name);
        if (added) found->second = FileHere(file, header.Files);
        if (found->second != file &&
            std::find(differing.begin(), differing.end(), file.Name) == differing.end())
            differing.push_back(file.Name);
    }
    if (!differing.empty()) {
        std::string names;
        for (size_t i = 0; i < differing.size() && i < MaxListedDifferences; ++i)
            names += (i ? ", " : "") + Escaped(differing[i]);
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

namespace {

constexpr const char* ReplayFolderPrefix = "kelvora-replay-";

// The settings folders of replays that did not end by themselves (a kill, a power cut): those of
// the user's whose process is gone. A folder's name holds its replay's process id.
void RemoveStaleReplayFolders(const std::filesystem::path& temp) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(ReplayFolderPrefix, 0) != 0) continue;
        struct stat st;
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        const long pid = std::strtol(name.c_str() + std::strlen(ReplayFolderPrefix), nullptr, 10);
        // A folder of a program before the ids were in the names has none to go by.
        if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
        std::filesystem::remove_all(entry.path(), ec);
    }
}

} // namespace

TReplayStart::TReplayStart(const TRecordingHeader& header)
    : FPlayersFolder(Locations::SettingsFolder()) {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    RemoveStaleReplayFolders(temp);
    std::string pattern =
        (temp / (ReplayFolderPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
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
    // The error goes into ec, since a destructor should not throw; a folder that cannot be removed
    // is left behind.
    std::filesystem::remove_all(FFolder, ec);
}
