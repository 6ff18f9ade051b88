/*
 * Turns sound on and off, reads and writes wave lists and plays their items. The bytes of a list
 * become TWaveRecords, each checked before it is kept; TDXWaveList makes items of them, and an
 * item hands its wave to SoundDevice. TDXSound objects share the device through the count
 * SoundsOn. Items hold a plain pointer to their TDXSound, which must still exist whenever they
 * play.
 */
#include "platform/Sound.h"

#include <cstring>

#include "platform/SoundDevice.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"

namespace {

constexpr char Magic[4] = {'D', 'S', 'N', '1'};
constexpr const char* SBadWave = "Wave '%s' cannot be played: %s";
// TDXSound objects that have sound on; the device is shared by them.
int SoundsOn = 0;

bool LooksLikeWave(const std::vector<uint8_t>& wave) {
    return wave.size() >= 12 && std::memcmp(wave.data(), "RIFF", 4) == 0 &&
           std::memcmp(wave.data() + 8, "WAVE", 4) == 0;
}

// Goes from the last byte down so that the first ends up lowest: 44 AC 00 00 gives 0xAC44, which
// is 44100. Four bytes at most fit.
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// What the mixer would read of a wave, checked before it reads it: its format chunk, then its
// data chunk. Nothing for a wave it can convert safely, else why not. Rates outside the usual
// range and sizes beyond the record have made the mixer's conversion overrun its buffers.
const char* WaveProblem(const std::vector<uint8_t>& wave) {
    constexpr uint32_t MinRate = 8000, MaxRate = 48000;
    bool haveFormat = false;
    // Starts after the 12-byte RIFF header, so the wave must have passed LooksLikeWave: with fewer
    // than 12 bytes the unsigned subtraction would wrap round.
    for (size_t at = 12; wave.size() - at >= 8;) {
        const uint8_t* chunk = wave.data() + at;
        const uint64_t size = Le(chunk + 4, 4);
        const size_t body = at + 8;
        // At least 8 bytes are left here, so this subtraction cannot wrap.
        const bool inside = size <= wave.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            if (!inside || size < 16) return "the format chunk is cut short";
            const uint8_t* f = wave.data() + body;
            const uint32_t tag = Le(f, 2), channels = Le(f + 2, 2), rate = Le(f + 4, 4),
                           blockAlign = Le(f + 12, 2), bits = Le(f + 14, 2);
            if (tag != 1) return "not PCM";
            if (channels < 1 || channels > 2) return "not 1 or 2 channels";
            if (bits != 8 && bits != 16) return "not 8 or 16 bits";
            if (rate < MinRate || rate > MaxRate) return "not 8000 to 48000 Hz";
            // Stereo at 16 bits must give 2 * 16 / 8 = 4 bytes.
            if (blockAlign != channels * bits / 8) return "a block size that does not fit";
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return "no format chunk before the data";
            if (!inside) return "the data chunk runs past the end of the sound";
            return nullptr;
        }
        if (!inside) break;
        at = body + static_cast<size_t>(size) + (size & 1); // chunks are padded to even sizes
        // An odd last chunk without its pad byte puts at one past the end, where the loop's
        // subtraction would wrap.
        if (at > wave.size()) break;
    }
    return "no data chunk";
}

} // namespace

TDXSound::~TDXSound() {
    Finalize();
}

void TDXSound::Initialize() {
    if (FInitialized) return;
    // Only the step from 0 to 1 starts the device; Finalize stops it on the step back to 0.
    if (SoundsOn++ == 0) SoundDevice::Start();
    FInitialized = true;
}

void TDXSound::Finalize() {
    if (!FInitialized) return;
    // Cleared so that the destructor, after an explicit Finalize, does not lower the count twice.
    FInitialized = false;
    if (--SoundsOn == 0) SoundDevice::Stop();
}

std::vector<TWaveRecord> ReadSoundFile(const std::string& fileName) {
    return ReadSoundStream(ReadWholeFile(fileName));
}

std::vector<TWaveRecord> ReadSoundStream(const std::vector<uint8_t>& bytes) {
    TByteReader in(bytes);
    if (std::memcmp(in.Take(4), Magic, 4) != 0) RaiseError(SInvalidImage);
    const uint32_t count = in.U32();
    std::vector<TWaveRecord> sounds;
    // A record takes at least 5 bytes, 1 for the name length and 4 for the data length, so 100
    // bytes left hold at most 20. A larger count reserves nothing, however huge it is.
    if (count <= in.Remaining() / 5) sounds.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TWaveRecord record;
        record.Name = in.ShortString();
        record.Wave = in.Bytes(in.U32());
        if (!LooksLikeWave(record.Wave)) RaiseError(SInvalidImage);
        if (const char* problem = WaveProblem(record.Wave))
            RaiseError(FormatMessage(SBadWave, record.Name.c_str(), problem));
        sounds.push_back(std::move(record));
    }
    if (!in.AtEnd()) RaiseError(SInvalidImage);
    return sounds;
}

std::vector<uint8_t> WriteSoundStream(const std::vector<TWaveRecord>& sounds) {
    TByteWriter out;
    out.Raw(Magic, 4);
    out.U32(static_cast<uint32_t>(sounds.size()));
    for (const TWaveRecord& s : sounds) {
        out.ShortString(s.Name);
        out.U32(static_cast<uint32_t>(s.Wave.size()));
        out.Raw(s.Wave.data(), s.Wave.size());
    }
    return std::move(out.Bytes);
}

void WriteSoundFile(const std::string& fileName, const std::vector<TWaveRecord>& sounds) {
    WriteWholeFile(fileName, WriteSoundStream(sounds));
}

TWaveItem::TWaveItem(TDXSound* sound, TWaveRecord record)
    : Name(std::move(record.Name)), FSound(sound),
      FWave(std::make_shared<SoundDevice::TWave>(std::move(record.Wave))) {}

TWaveItem::~TWaveItem() = default;

void TWaveItem::Play(bool wait) {
    ++FPlayCount;
    if (!FSound || !FSound->Initialized() || FWave->Bytes.empty()) return;
    SoundDevice::Play(FWave, wait);
}

void TDXWaveList::LoadFromFile(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    ReadingFile(fileName, [&] { LoadFromBytes(bytes); });
}

void TDXWaveList::LoadFromBytes(const std::vector<uint8_t>& bytes) {
    // The new items are built apart and moved in last, so an error in the bytes leaves the loaded
    // list as it was.
    std::vector<TWaveRecord> records = ReadSoundStream(bytes);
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

// When names repeat, the first in list order is found.
TWaveItem& TDXWaveList::Find(std::string_view name) {
    for (auto& item : FItems)
        if (AnsiSameText(item->Name, name)) return *item;
    RaiseError(FormatMessage(SWaveNotFound, std::string(name).c_str()));
}
