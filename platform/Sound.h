// Sound lists and the sound device. ".dsn" layout (little-endian): "DSN1", uint32 count, then per
// sound: uint8 name length, name (cp1250), uint32 data length, a RIFF WAVE file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SoundDevice {
struct TWave;
}

class TDXSound {
public:
    ~TDXSound();
    // Sound on: the audio device is opened while a sound plays; a machine without one runs
    // silent, without an error. Headless, it is SDL's silent device, so that tests decode and
    // mix every sound they play.
    void Initialize();
    void Finalize();
    bool Initialized() const { return FInitialized; }

private:
    bool FInitialized = false;
};

struct TWaveRecord {
    std::string Name;
    std::vector<uint8_t> Wave;
};
std::vector<TWaveRecord> ReadSoundFile(const std::string& fileName);
// Every wave is checked as the list is read: PCM, 1 or 2 channels, 8 or 16 bits, 8000 to 48000
// Hz, its data inside the record; else "Wave '%s' cannot be played: ..." with its name.
std::vector<TWaveRecord> ReadSoundStream(const std::vector<uint8_t>& bytes);
void WriteSoundFile(const std::string& fileName, const std::vector<TWaveRecord>& sounds);
std::vector<uint8_t> WriteSoundStream(const std::vector<TWaveRecord>& sounds);

class TWaveItem {
public:
    TWaveItem(TDXSound* sound, TWaveRecord record);
    ~TWaveItem();
    std::string Name;
    // Starts playing and returns at once (with wait, once it has played); silent while the
    // sound is off.
    void Play(bool wait = false);
    // Number of Play calls, for tests.
    int PlayCount() const { return FPlayCount; }

private:
    TDXSound* FSound;
    std::shared_ptr<SoundDevice::TWave> FWave;
    int FPlayCount = 0;
};

class TDXWaveList {
public:
    explicit TDXWaveList(TDXSound* sound) : FSound(sound) {}
    void LoadFromFile(const std::string& fileName);
    // The bytes of a list file.
    void LoadFromBytes(const std::vector<uint8_t>& bytes);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TWaveItem& Items(int index);
    // Case-insensitive; "Wave '%s' not found".
    TWaveItem& Find(std::string_view name);

private:
    TDXSound* FSound;
    std::vector<std::unique_ptr<TWaveItem>> FItems;
};
