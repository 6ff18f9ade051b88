#include "platform/Timer.h"

void TDXTimer::Tick(uint64_t nowMs) {
    if (!FStarted || nowMs < FSecondStart || nowMs - FSecondStart >= 2000) {
        // First tick, or the first after a pause (no focus): a new second starts here and the
        // rate measured before the pause stays until this one is complete.
        FStarted = true;
        FSecondStart = nowMs;
        FTicksThisSecond = 0;
    } else if (nowMs - FSecondStart >= 1000) {
        FFrameRate = FTicksThisSecond;
        FSecondStart += 1000;
        FTicksThisSecond = 0;
    }
    ++FTicksThisSecond;
}
