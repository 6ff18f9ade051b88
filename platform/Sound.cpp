#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "platform/Application.h"
#include "platform/ByteStream.h"
#include "platform/Cp1250.h"
#include "platform/Errors.h"

namespace {

constexpr char Magic[4] = {'D', 'S', 'N', '1'};
// Devices opened by TDXSound objects; the mixer is shared by them.
int OpenDevices = 0;
// Bumped on every close, so that chunks made for an earlier device are made again.
unsigned DeviceGeneration = 1;

bool LooksLikeWave(const std::vector<uint8_t>& wave) {
    return wave.size() >= 12 && std::memcmp(wave.data(), "RIFF", 4) == 0 &&
           std::memcmp(wave.data() + 8, "WAVE", 4) == 0;
}

} // namespace

TDXSound::~TDXSound() {
    Finalize();
}

void TDXSound::Initialize() {
    if (FInitialized || Application::Headless()) return;
    if (OpenDevices == 0) {
        // No device, or none that opens: the game runs silent.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        Mix_AllocateChannels(16);
    }
    ++OpenDevices;
    FInitialized = true;
}

void TDXSound::Finalize() {
    if (!FInitialized) return;
    FInitialized = false;
    if (--OpenDevices == 0) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ++DeviceGeneration;
    }
}

std::vector<TWaveRecord> ReadSoundFile(const std::string& fileName) {
    return ReadSoundStream(ReadWholeFile(fileName));
}

std::vector<TWaveRecord> ReadSoundStream(const std::vector<uint8_t>& bytes) {
    TByteReader in(bytes);
    if (std::memcmp(in.Take(4), Magic, 4) != 0) RaiseError(SInvalidImage);
    const uint32_t count = in.U32();
    std::vector<TWaveRecord> sounds;
    if (count <= in.Remaining() / 5) sounds.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TWaveRecord record;
        record.Name = in.ShortString();
        record.Wave = in.Bytes(in.U32());
        if (!LooksLikeWave(record.Wave)) RaiseError(SInvalidImage);
        sounds.push_back(std::move(record));
    }
    if (!in.AtEnd()) RaiseError(SInvalidImage);
    return sounds;
}

void WriteSoundFile(const std::string& fileName, const std::vector<TWaveRecord>& sounds) {
    TByteWriter out;
    out.Raw(Magic, 4);
    out.U32(static_cast<uint32_t>(sounds.size()));
    for (const TWaveRecord& s : sounds) {
        out.ShortString(s.Name);
        out.U32(static_cast<uint32_t>(s.Wave.size()));
        out.Raw(s.Wave.data(), s.Wave.size());
    }
    WriteWholeFile(fileName, out.Bytes);
}

TWaveItem::TWaveItem(TDXSound* sound, TWaveRecord record)
    : Name(std::move(record.Name)), FSound(sound), FWave(std::move(record.Wave)) {}

TWaveItem::~TWaveItem() {
    if (FChunk) Mix_FreeChunk(static_cast<Mix_Chunk*>(FChunk));
}

void TWaveItem::Play(bool wait) {
    ++FPlayCount;
    if (!FSound || !FSound->Initialized() || FWave.empty()) return;
    if (FChunk && FChunkGeneration != DeviceGeneration) {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(FChunk));
        FChunk = nullptr;
    }
    if (!FChunk) {
        // Decoded on first use, in the format of the device then open.
        FChunk =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(FWave.data(), static_cast<int>(FWave.size())), 1);
        FChunkGeneration = DeviceGeneration;
        if (!FChunk) {
            FWave.clear(); // not a sound the mixer can play: stays silent from now on
            return;
        }
    }
    const int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(FChunk), 0);
    if (wait && channel >= 0)
        while (Mix_Playing(channel))
            SDL_Delay(5);
}

void TDXWaveList::LoadFromFile(const std::string& fileName) {
    std::vector<TWaveRecord> records = ReadSoundFile(fileName);
    std::vector<std::unique_ptr<TWaveItem>> items;
    items.reserve(records.size());
    for (TWaveRecord& record : records)
        items.push_back(std::make_unique<TWaveItem>(FSound, std::move(record)));
    FItems = std::move(items);
}

void TDXWaveList::Clear() {
    FItems.clear();
}

TWaveItem& TDXWaveList::Items(int index) {
    if (index < 0 || index >= Count()) RaiseError(FormatMessage(SListIndexError, index));
    return *FItems[static_cast<size_t>(index)];
}

TWaveItem& TDXWaveList::Find(std::string_view name) {
    for (auto& item : FItems)
        if (AnsiSameText(item->Name, name)) return *item;
    RaiseError(FormatMessage(SWaveNotFound, std::string(name).c_str()));
}
