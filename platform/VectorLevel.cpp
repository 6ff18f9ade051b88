/*
 * Detects the processor's vector level once and hands out the smaller of it and a cap, which
 * starts at the highest level and so limits nothing until lowered.
 */
#include "platform/VectorLevel.h"

#include <algorithm>
#include <atomic>

namespace {

TVectorLevel Detect() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    // Widest first, or a processor with both would get Avx2.
    if (__builtin_cpu_supports("avx512bw")) return TVectorLevel::Avx512;
    if (__builtin_cpu_supports("avx2")) return TVectorLevel::Avx2;
#endif
    return TVectorLevel::Plain;
}

std::atomic<int> Limit{static_cast<int>(TVectorLevel::Avx512)};

} // namespace

TVectorLevel ProcessorVectorLevel() {
    static const TVectorLevel level = Detect();
    return level;
}

TVectorLevel VectorLevel() {
    return static_cast<TVectorLevel>(
        std::min(static_cast<int>(ProcessorVectorLevel()), Limit.load(std::memory_order_relaxed)));
}

void LimitVectorLevel(TVectorLevel highest) {
    Limit.store(static_cast<int>(highest), std::memory_order_relaxed);
}
