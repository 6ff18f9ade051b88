#include "fuzz/loaders/LoaderTargets.h"

#include <filesystem>
#include <stdexcept>

#include "engine/RotationCache.h"
#include "platform/Application.h"
#include "platform/Picture.h"
#include "platform/PictureFile.h"
#include "platform/Sound.h"
#include "platform/Text.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) throw std::logic_error(what);
}

// Patterns drawn of each picture: the first few and the last, which is where sizes go wrong.
constexpr int DrawnPatterns = 8;
// Pictures turned through the engine's cache: those of the size of the flight pictures it
// serves; larger ones would only slow the fuzzing down.
constexpr int MaxTurnedSide = 128;

void DrawPatterns(const TPictureItem& picture, TSurface& dest, TRotationCache& turned) {
    const int count = picture.PatternCount();
    for (int i = 0; i < count && i < DrawnPatterns; ++i) {
        const int pattern = i + 1 == DrawnPatterns ? count - 1 : i;
        picture.Draw(dest, -3, 5, pattern);
        picture.StretchDraw(dest, Rect(2, 2, 41, 30), pattern);
        picture.StretchDraw(dest, Rect(-20, -10, 90, 70), pattern);
    }
    picture.StretchDrawWhole(dest, Rect(0, 0, 64, 48));
    if (picture.EffectivePatternWidth() > MaxTurnedSide ||
        picture.EffectivePatternHeight() > MaxTurnedSide)
        return;
    for (int angle : {0, 37, 64, 200})
        turned.Draw(dest, picture, 30, 20, angle);
}

} // namespace

void FuzzPictureList(const uint8_t* data, size_t size) {
    TDXImageList list;
    list.LoadFromBytes(std::vector<uint8_t>(data, data + size), "fuzz.dgr");
    TSurface dest(64, 48);
    TRotationCache turned;
    for (int i = 0; i < list.Count(); ++i) {
        const TPictureItem& picture = list.Items(i);
        Check(picture.EffectivePatternWidth() <= picture.Width() &&
                  picture.EffectivePatternHeight() <= picture.Height(),
              "a loaded pattern fits its picture");
        DrawPatterns(picture, dest, turned);
    }
}

void FuzzSoundList(const uint8_t* data, size_t size) {
    // The mixer on SDL's silent device (the headless platform's), opened once for the run.
    static TDXSound* const sound = [] {
        Application::Initialize(true);
        auto* device = new TDXSound;
        device->Initialize();
        if (!device->Initialized()) throw std::logic_error("no silent audio device");
        return device;
    }();
    TDXWaveList list(sound);
    list.LoadFromBytes(std::vector<uint8_t>(data, data + size));
    for (int i = 0; i < list.Count(); ++i)
        list.Items(i).Play();
}

namespace {

constexpr const char* ProfileKeys[] = {"MoveSpeed",    "AnimSpeed",  "Wave",         "Midi",
                                       "Acceleration", "FullScreen", "ShowFrameRate"};
constexpr int NotAValue = -123456789;

// A folder of this process for the profile file; in memory where the system has one, since
// every save is synced.
const std::string& ProfileFolder() {
    static const std::string folder = [] {
        const std::filesystem::path shm = "/dev/shm";
        std::string name =
            ((std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
             "fuzz-profile-XXXXXX")
                .string();
        if (!mkdtemp(name.data())) throw std::runtime_error("no scratch folder");
        return name;
    }();
    return folder;
}

} // namespace

// The first byte chooses the key and the value written; the rest is the file.
void FuzzProfileFile(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const std::string file = ProfileFolder() + "/Config.ini";
    WriteWholeFile(file, std::vector<uint8_t>(data + 1, data + size));
    const int written = data[0] >> 3;
    const char* key = ProfileKeys[(data[0] & 7) % std::size(ProfileKeys)];
    int before[std::size(ProfileKeys)];
    const TIniFile old(file);
    for (size_t k = 0; k < std::size(ProfileKeys); ++k)
        before[k] = old.ReadInteger("Settings", ProfileKeys[k], NotAValue);
    TIniFile(file).WriteInteger("Settings", key, written);
    const TIniFile back(file);
    Check(back.ReadProblem().empty(), "a written file reads");
    for (size_t k = 0; k < std::size(ProfileKeys); ++k) {
        const int value = back.ReadInteger("Settings", ProfileKeys[k], NotAValue);
        if (ProfileKeys[k] == key)
            Check(value == written, "the written key reads back");
        else
            Check(value == before[k], "every other key keeps its value");
    }
}

void FuzzFontCheck(const uint8_t* data, size_t size) {
    FontDataDrawsInk(data, size);
}

TFuzzTarget LoaderFuzzTargetByName(std::string_view name) {
    if (name == "picture_list") return FuzzPictureList;
    if (name == "sound_list") return FuzzSoundList;
    if (name == "profile_file") return FuzzProfileFile;
    if (name == "font_check") return FuzzFontCheck;
    return nullptr;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>>
LoaderFuzzSeeds(const std::string& dataDir) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    const auto in = [&](const std::string& name) { return dataDir + "/" + name; };
    // A few pictures of each list: more of the same kind only slow the start of a run.
    constexpr size_t PicturesPerList = 6;
    for (const char* list :
         {"com.dgr", "ng.dgr", "ig.dgr", "agents.dgr", "base.dgr", "guns.dgr", "faces.dgr"}) {
        const std::vector<TPictureRecord> pictures = ReadPictureFile(in(list));
        for (size_t i = 0; i < pictures.size() && i < PicturesPerList; ++i)
            seeds.emplace_back("picture_list", WritePictureStream({pictures[i]}));
    }
    for (const char* list : {"com.dsn", "ig.dsn"})
        for (const TWaveRecord& sound : ReadSoundFile(in(list)))
            seeds.emplace_back("sound_list", WriteSoundStream({sound}));
    seeds.emplace_back("font_check", ReadWholeFile(in("Font.ttf")));
    // The key byte first (MoveSpeed, 5), then a file as the game writes it and one edited by hand.
    for (const std::string& text :
         {std::string("[Settings]\r\nMoveSpeed=4\r\nAnimSpeed=150\r\nWave=0\r\nMidi=0\r\n"
                      "Acceleration=1\r\nFullScreen=0\r\nShowFrameRate=1\r\n"),
          std::string("\xEF\xBB\xBF; mine\n[settings]\nwave = 0x10\r\r\n[Other]\nMidi=3\n")}) {
        std::vector<uint8_t> seed{5 << 3};
        seed.insert(seed.end(), text.begin(), text.end());
        seeds.emplace_back("profile_file", seed);
    }
    return seeds;
}
