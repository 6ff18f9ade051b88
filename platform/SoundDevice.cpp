#include "platform/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <vector>

#ifndef __EMSCRIPTEN__
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#endif

namespace SoundDevice {
namespace {

constexpr int Rate = 44100;
constexpr int OutputChannels = 2;
constexpr int ChunkFrames = 1024;
constexpr int MixChannels = 16;

// The mixer's functions that the device uses, each named once.
#define MIXER_FUNCTIONS(F)                                                                         \
    F(OpenAudio)                                                                                   \
    F(CloseAudio)                                                                                  \
    F(AllocateChannels)                                                                            \
    F(LoadWAV_RW)                                                                                  \
    F(FreeChunk)                                                                                   \
    F(PlayChannel)                                                                                 \
    F(Playing)                                                                                     \
    F(HaltChannel)                                                                                 \
    F(ChannelFinished)

struct TMixer {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a name, pasted and declared
#define MIXER_FIELD(name) decltype(&Mix_##name) name = nullptr;
    MIXER_FUNCTIONS(MIXER_FIELD)
#undef MIXER_FIELD
};

// The device and the sounds playing on it; used by one thread only.
class TDevice {
public:
    explicit TDevice(const TMixer& mixer) : M(mixer) {}

    bool Open() {
        if (FOpen) return true;
        // No device, or none that opens: silent, without an error; tried again on the next play.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (M.OpenAudio(Rate, AUDIO_S16SYS, OutputChannels, ChunkFrames) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        M.AllocateChannels(MixChannels);
        FOpen = true;
        return true;
    }

    bool IsOpen() const { return FOpen; }
    bool Sounding() const { return !FPlaying.empty(); }

    // Decoded for each play in the format of the device then open, freed once it has ended.
    // False when it cannot be heard.
    bool Play(TWave& wave, uint64_t request) {
        if (wave.Unplayable || !Open()) return false;
        Mix_Chunk* chunk = M.LoadWAV_RW(
            SDL_RWFromConstMem(wave.Bytes.data(), static_cast<int>(wave.Bytes.size())), 1);
        if (!chunk) {
            wave.Unplayable = true;
            return false;
        }
        const int channel = M.PlayChannel(-1, chunk, 0);
        if (channel < 0) {
            M.FreeChunk(chunk);
            return false;
        }
        FPlaying.push_back({channel, chunk, request});
        return true;
    }

    // Frees the sounds that have ended and adds their requests to ended.
    void Sweep(std::vector<uint64_t>& ended) {
        std::erase_if(FPlaying, [&](const TPlaying& p) {
            if (M.Playing(p.Channel)) return false;
            M.FreeChunk(p.Chunk);
            ended.push_back(p.Request);
            return true;
        });
    }

    void Close(std::vector<uint64_t>& ended) {
        if (!FOpen) return;
        M.HaltChannel(-1);
        Sweep(ended);
        M.CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        FOpen = false;
    }

    // Whether the sound of a request still plays.
    bool Playing(uint64_t request) const {
        for (const TPlaying& p : FPlaying)
            if (p.Request == request) return M.Playing(p.Channel) != 0;
        return false;
    }

private:
    struct TPlaying {
        int Channel;
        Mix_Chunk* Chunk;
        uint64_t Request;
    };
    const TMixer& M;
    bool FOpen = false;
    std::vector<TPlaying> FPlaying;
};

#ifdef __EMSCRIPTEN__

// Linked in; the page starts and stops the browser's audio by whether the mixer plays.
const TMixer Mixer = {
#define MIXER_ADDRESS(name) &Mix_##name,
    MIXER_FUNCTIONS(MIXER_ADDRESS)
#undef MIXER_ADDRESS
};
TDevice Device(Mixer);
uint64_t LastRequest = 0;
std::vector<uint64_t> Ended;

} // namespace

void Start() {
    Device.Open();
}

void Play(const std::shared_ptr<TWave>& wave, bool wait) {
    Ended.clear();
    Device.Sweep(Ended);
    const uint64_t request = ++LastRequest;
    if (!Device.Play(*wave, request) || !wait) return;
    while (Device.Playing(request))
        SDL_Delay(5);
}

void Stop() {
    Ended.clear();
    Device.Close(Ended);
}

bool DeviceOpen() {
    return Device.IsOpen();
}

#else

// Loaded at run time, after the first picture: the mixer brings two dozen libraries of codecs
// and synthesisers that the game never uses and that would otherwise load before main.
constexpr const char* MixerLibrary = "libSDL2_mixer-2.0.so.0";
// Silence after the last sound before the device is closed.
constexpr auto SilenceBeforeClosing = std::chrono::seconds(1);

// Null when the library or one of its functions is missing: then the game is silent.
const TMixer* LoadMixer() {
    static const TMixer* loaded = []() -> const TMixer* {
        static TMixer mixer;
        void* library = SDL_LoadObject(MixerLibrary);
        if (!library) return nullptr;
        bool complete = true;
#define MIXER_LOAD(name)                                                                           \
    mixer.name = reinterpret_cast<decltype(mixer.name)>(SDL_LoadFunction(library, "Mix_" #name));  \
    complete = complete && mixer.name;
        MIXER_FUNCTIONS(MIXER_LOAD)
#undef MIXER_LOAD
        return complete ? &mixer : nullptr;
    }();
    return loaded;
}

struct TRequest {
    std::shared_ptr<TWave> Wave;
    uint64_t Id;
};

// What the game's thread and the sound thread share, under Lock.
struct TShared {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TRequest> Asked;
    // Requests not yet played to their end (or found silent).
    std::set<uint64_t> Unfinished;
    uint64_t LastRequest = 0;
    // Set by the mixer, on its own thread, when a sound has ended.
    bool SoundEnded = false;
    bool Stopping = false;
    // Written by the sound thread, read by anyone.
    std::atomic<bool> DeviceOpen = false;
    std::thread Thread;
};
// Never destroyed: the mixer's callback may reach it until the process ends.
TShared& Shared = *new TShared;

void SDLCALL NoteSoundEnded(int) {
    const std::lock_guard lock(Shared.Lock);
    Shared.SoundEnded = true;
    Shared.Changed.notify_all();
}

// The sound thread. The mixer is called only without Lock held, as its callback takes Lock
// while the mixer holds its own.
void Work() {
    using Clock = std::chrono::steady_clock;
    const TMixer* mixer = LoadMixer();
    if (mixer) mixer->ChannelFinished(NoteSoundEnded);
    static const TMixer none;
    TDevice device(mixer ? *mixer : none);
    auto closeAt = Clock::time_point::max();
    std::vector<uint64_t> ended;
    std::unique_lock lock(Shared.Lock);
    for (;;) {
        const auto due = [] {
            return !Shared.Asked.empty() || Shared.SoundEnded || Shared.Stopping;
        };
        if (closeAt == Clock::time_point::max())
            Shared.Changed.wait(lock, due);
        else
            Shared.Changed.wait_until(lock, closeAt, due);
        std::deque<TRequest> asked = std::move(Shared.Asked);
        Shared.Asked.clear();
        Shared.SoundEnded = false;
        const bool stopping = Shared.Stopping;
        lock.unlock();

        ended.clear();
        if (mixer) device.Sweep(ended);
        for (TRequest& r : asked)
            if (!mixer || !device.Play(*r.Wave, r.Id)) ended.push_back(r.Id);
        if (stopping) {
            device.Close(ended);
        } else if (device.Sounding() || !device.IsOpen()) {
            closeAt = Clock::time_point::max();
        } else if (closeAt == Clock::time_point::max()) {
            closeAt = Clock::now() + SilenceBeforeClosing;
        } else if (Clock::now() >= closeAt) {
            device.Close(ended);
            closeAt = Clock::time_point::max();
        }

        Shared.DeviceOpen = device.IsOpen();
        lock.lock();
        for (uint64_t id : ended)
            Shared.Unfinished.erase(id);
        Shared.Changed.notify_all();
        if (stopping) break;
    }
    if (mixer) mixer->ChannelFinished(nullptr);
}

} // namespace

void Start() {
    const std::lock_guard lock(Shared.Lock);
    if (Shared.Thread.joinable()) return;
    Shared.Stopping = false;
    Shared.Thread = std::thread(Work);
}

void Play(const std::shared_ptr<TWave>& wave, bool wait) {
    std::unique_lock lock(Shared.Lock);
    if (!Shared.Thread.joinable()) return;
    // More plays waiting than the mixer has channels would find no free channel when their
    // turn came; dropped now, a burst of them cannot pile up waves in memory.
    if (Shared.Asked.size() >= static_cast<size_t>(MixChannels)) return;
    const uint64_t id = ++Shared.LastRequest;
    Shared.Asked.push_back({wave, id});
    Shared.Unfinished.insert(id);
    Shared.Changed.notify_all();
    if (wait) Shared.Changed.wait(lock, [id] { return !Shared.Unfinished.contains(id); });
}

void Stop() {
    std::unique_lock lock(Shared.Lock);
    if (!Shared.Thread.joinable()) return;
    Shared.Stopping = true;
    Shared.Changed.notify_all();
    lock.unlock();
    Shared.Thread.join();
    lock.lock();
    Shared.Unfinished.clear();
}

bool DeviceOpen() {
    return Shared.DeviceOpen;
}

#endif

} // namespace SoundDevice
