// The frame timer: a 10 ms interval, ticking only while the window has the focus.
#pragma once
#include <cstdint>
#include <functional>

class TDXTimer {
public:
    uint32_t Interval = 10;
    bool Enabled = false;
    bool ActiveOnly = true;
    std::function<void(int lagCount)> OnTimer;

    // Ticks counted in the last whole second; 0 until one second has been measured.
    uint32_t FrameRate() const { return FRateFixed ? FFixedRate : FFrameRate; }
    // The runner, tests and replays fix the measured rate, so that FrameTime is repeatable; a
    // replay also fixes the 0 of the first second.
    void FixFrameRate(uint32_t rate) {
        FFixedRate = rate;
        FRateFixed = true;
    }
    // Called by the application loop for every tick it runs; counts the rate.
    void Tick(uint64_t nowMs);

private:
    uint32_t FFrameRate = 0;
    uint32_t FFixedRate = 0;
    bool FRateFixed = false;
    uint32_t FTicksThisSecond = 0;
    uint64_t FSecondStart = 0;
    bool FStarted = false;
};
