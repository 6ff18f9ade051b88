// The sound device behind TDXSound, internal to platform/. On the desktop a thread of its own
// loads the mixer library once the first picture is shown, opens the device when a sound is to
// play and closes it once all has been silent for a while: a sound server mixes silence for
// every open device, and opening one can take a tenth of a second that no frame should wait.
// In the browser the page runs its audio only while a sound plays, so the device stays open.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace SoundDevice {

// A wave as its item holds it, shared with the plays in flight.
struct TWave {
    explicit TWave(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}
    const std::vector<uint8_t> Bytes;
    // Set once the mixer has refused it: silent from then on.
    std::atomic<bool> Unplayable = false;
};

// Sound on: what is asked to play from now on is heard where there is a device.
void Start();
// Starts playing the wave and returns at once or, with wait, once it has played (or could not).
void Play(const std::shared_ptr<TWave>& wave, bool wait);
// Plays what was asked, stops every sound and closes the device.
void Stop();
// Whether the device is open now.
bool DeviceOpen();

} // namespace SoundDevice
