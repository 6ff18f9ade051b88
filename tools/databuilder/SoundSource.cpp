/*
 * Turns a TOML manifest into named WAVE records. BuildSoundList walks the [[sound]] entries in
 * file order and has ReadTone turn each tone table into a checked TTone. Synthesize mixes the
 * tones of one sound into 16-bit samples, and MakeWave puts a RIFF header before them through
 * TWaveWriter. Sounds share no state but the set of names already seen, and the noise generator
 * restarts for each, so a sound's samples depend on its own entry alone.
 */
#include "tools/databuilder/SoundSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/TomlCheck.h"

namespace {

enum class TWaveForm { Sine, Square, Triangle, Saw, Noise };

struct TTone {
    double Start = 0; // seconds
    double Length = 0.1;
    // The pitch glides in a straight line from FreqFrom to FreqTo over the tone; equal values hold
    // it steady.
    double FreqFrom = 440;
    double FreqTo = 440;
    TWaveForm Form = TWaveForm::Sine;
    double Volume = 0.5;
    // Attack and Release are seconds of linear fade at the two ends; 0 turns that fade off.
    double Attack = 0.005;
    double Release = 0.03;
};

double ReadPositive(const toml::table& t, std::string_view key, double fallback, double hi,
                    const std::string& where) {
    double v = GetNumber(t, key, where).value_or(fallback);
    // Both ends of the range pass, 0 included. The negated test also refuses NaN, for which both
    // comparisons are false.
    if (!(v >= 0 && v <= hi))
        RaiseError(where + ": " + std::string(key) + " must lie in 0.." + std::to_string(hi));
    return v;
}

TTone ReadTone(const toml::table& t, const std::string& where) {
    CheckKeys(t, {"start", "length", "freq", "wave", "volume", "attack", "release"}, where);
    TTone tone;
    tone.Start = ReadPositive(t, "start", 0, 5, where);
    tone.Length = ReadPositive(t, "length", 0.1, 5, where);
    tone.Volume = ReadPositive(t, "volume", 0.5, 1, where);
    tone.Attack = ReadPositive(t, "attack", 0.005, 5, where);
    tone.Release = ReadPositive(t, "release", 0.03, 5, where);
    // A single number holds the pitch; a pair such as [880, 220] slides it down. Whole numbers are
    // accepted too, since value<double>() converts them.
    if (const toml::node* f = t.get("freq")) {
        if (auto one = f->value<double>()) {
            tone.FreqFrom = tone.FreqTo = *one;
        } else if (const toml::array* a = f->as_array();
                   a && a->size() == 2 && (*a)[0].value<double>() && (*a)[1].value<double>()) {
            tone.FreqFrom = *(*a)[0].value<double>();
            tone.FreqTo = *(*a)[1].value<double>();
        } else {
            RaiseError(where + ": freq must be a number or [from, to]");
        }
        // 11000 lies just under half the sample rate, 11025, above which a pitch would fold back
        // to a lower one.
        if (tone.FreqFrom <= 0 || tone.FreqTo <= 0 || tone.FreqFrom > 11000 || tone.FreqTo > 11000)
            RaiseError(where + ": freq must lie in 0..11000 Hz");
    }
    std::string form = GetString(t, "wave", where).value_or("sine");
    if (form == "sine")
        tone.Form = TWaveForm::Sine;
    else if (form == "square")
        tone.Form = TWaveForm::Square;
    else if (form == "triangle")
        tone.Form = TWaveForm::Triangle;
    else if (form == "saw")
        tone.Form = TWaveForm::Saw;
    else if (form == "noise")
        tone.Form = TWaveForm::Noise;
    else
        RaiseError(where + ": wave must be sine, square, triangle, saw or noise");
    return tone;
}

// Sums the tones as doubles, so overlapping ones may pass full scale in the mix; clipping happens
// once, after the sound's volume is applied.
std::vector<int16_t> Synthesize(const std::vector<TTone>& tones, double volume) {
    double end = 0;
    for (const TTone& t : tones)
        end = std::max(end, t.Start + t.Length);
    // The extra sample keeps the buffer from being empty when the tones have no length. One tone
    // of 0.1 s from 0 fills 2205 samples of 2206, and the last stays silent.
    const size_t count = static_cast<size_t>(std::ceil(end * SoundSampleRate)) + 1;
    std::vector<double> mix(count, 0.0);
    // Noise tones of one sound draw on from the same sequence, so a second one does not repeat the
    // first.
    uint32_t noise = 22222;
    for (const TTone& t : tones) {
        const size_t first = static_cast<size_t>(t.Start * SoundSampleRate);
        const size_t n = static_cast<size_t>(t.Length * SoundSampleRate);
        double phase = 0;
        double held = 0;
        for (size_t i = 0; i < n && first + i < count; ++i) {
            const double time = static_cast<double>(i) / SoundSampleRate;
            // Runs from 0 at the first sample to 1 at the last, so the glide ends on FreqTo; a
            // tone of one sample would divide by zero and takes 0.
            const double k = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
            const double freq = t.FreqFrom + (t.FreqTo - t.FreqFrom) * k;
            // Phase counts cycles: 441 Hz adds 0.02 a sample, a period of 50 samples. Adding up
            // steps keeps a glide continuous, where freq * time would run ahead of the wanted
            // pitch.
            phase += freq / SoundSampleRate;
            const double cycle = phase - std::floor(phase);
            double s = 0;
            switch (t.Form) {
            case TWaveForm::Sine:
                s = std::sin(2 * std::numbers::pi * cycle);
                break;
            case TWaveForm::Square:
                // At 0.7 the square has about the power of a sine with peak 1, whose RMS is 0.707.
                s = cycle < 0.5 ? 0.7 : -0.7;
                break;
            case TWaveForm::Triangle:
                // Rises from -1 at cycle 0 to 1 at one half, then falls back to -1; both formulas
                // give 1 where they meet.
                s = cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle;
                break;
            case TWaveForm::Saw:
                s = 2 * cycle - 1;
                break;
            case TWaveForm::Noise:
                // Sample-and-hold noise: its pitch follows freq.
                if (cycle < freq / SoundSampleRate || i == 0) {
                    noise = noise * 1103515245u + 12345u;
                    // Leaves out the low bits, which repeat soonest in such a generator, and maps
                    // 0..65535 to -1..1.
                    held = static_cast<double>((noise >> 8) & 0xFFFF) / 32767.5 - 1.0;
                }
                s = held;
                break;
            }
            double env = 1.0;
            if (t.Attack > 0 && time < t.Attack) env = time / t.Attack;
            const double left = t.Length - time;
            // Where the two fades overlap the lower one wins: a tone of 0.02 s with a release of
            // 0.03 never gets above two thirds of its volume.
            if (t.Release > 0 && left < t.Release)
                env = std::min(env, std::max(0.0, left / t.Release));
            mix[first + i] += s * env * t.Volume;
        }
    }
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        double v = std::clamp(mix[i] * volume, -1.0, 1.0);
        // Scaling by 32767 keeps both ends within int16_t.
        samples[i] = static_cast<int16_t>(std::lround(v * 32767));
    }
    return samples;
}

// Writes little-endian fields into a buffer sized up front (appending byte by byte trips a
// false overflow warning of the compiler).
class TWaveWriter {
public:
    // The size must cover everything written later, as the writing methods do not check it.
    explicit TWaveWriter(size_t size) : FBytes(size) {}
    void U32(uint32_t v) { Put(v, 4); }
    void U16(uint16_t v) { Put(v, 2); }
    void Tag(const char* tag) {
        for (int i = 0; i < 4; ++i)
            FBytes[FAt++] = static_cast<uint8_t>(tag[i]);
    }
    // Moves the buffer out, so this must be the last call.
    std::vector<uint8_t> Take() { return std::move(FBytes); }

private:
    void Put(uint32_t v, int count) {
        for (int i = 0; i < count; ++i)
            FBytes[FAt++] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t> FBytes;
    size_t FAt = 0;
};

} // namespace

std::vector<uint8_t> MakeWave(const std::vector<int16_t>& samples, int sampleRate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The header's 44 bytes are 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
    // chunk's tag and size.
    TWaveWriter w(44 + dataBytes);
    w.Tag("RIFF");
    // Counts what follows this field: the header less its first 8 bytes, plus the samples.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(1); // PCM
    w.U16(1); // mono
    w.U32(static_cast<uint32_t>(sampleRate));
    // Bytes a second, then bytes a sample and bits a sample; 22050 Hz gives 44100 bytes a second.
    w.U32(static_cast<uint32_t>(sampleRate) * 2);
    w.U16(2);
    w.U16(16);
    w.Tag("data");
    w.U32(dataBytes);
    for (int16_t s : samples)
        w.U16(static_cast<uint16_t>(s));
    return w.Take();
}

std::vector<TWaveRecord> BuildSoundList(const std::string& manifestFile) {
    toml::table root = ParseTomlFile(manifestFile);
    CheckKeys(root, {"sound"}, manifestFile);
    const toml::array* list = root.get("sound") ? root.get("sound")->as_array() : nullptr;
    // A missing key and one that is not an array both end here; an empty array passes and gives an
    // empty list.
    if (!list) RaiseError(manifestFile + ": no [[sound]] entries");
    std::vector<TWaveRecord> sounds;
    std::set<std::string> seen;
    int n = 0;
    for (const auto& item : *list) {
        std::string where = manifestFile + ": [[sound]] " + std::to_string(++n);
        const toml::table* t = item.as_table();
        if (!t) RaiseError(where + ": must be a table");
        CheckKeys(*t, {"name", "volume", "tone"}, where);
        auto name = GetString(*t, "name", where);
        if (!name || name->empty()) RaiseError(where + ": name missing");
        where += " (" + *name + ")";
        TWaveRecord r;
        // The limit counts cp1250 bytes, so an accented letter that takes two bytes in UTF-8
        // counts as one.
        if (!Utf8ToCp1250(*name, r.Name) || r.Name.size() > 255)
            RaiseError(where + ": the name is not a short cp1250 text");
        // Names that differ only in case clash, while the record keeps the manifest's spelling.
        if (!seen.insert(AnsiLowerCase(r.Name)).second)
            RaiseError(where + ": a second sound of that name");
        // Scales the whole mix, on top of each tone's own volume.
        double volume = ReadPositive(*t, "volume", 1.0, 1.0, where);
        const toml::array* tones = t->get("tone") ? t->get("tone")->as_array() : nullptr;
        if (!tones || tones->empty()) RaiseError(where + ": needs at least one [[sound.tone]]");
        std::vector<TTone> parts;
        int k = 0;
        for (const auto& tone : *tones) {
            std::string at = where + ": tone " + std::to_string(++k);
            if (!tone.as_table()) RaiseError(at + ": must be a table");
            parts.push_back(ReadTone(*tone.as_table(), at));
        }
        r.Wave = MakeWave(Synthesize(parts, volume), SoundSampleRate);
        sounds.push_back(std::move(r));
    }
    return sounds;
}
