// One libFuzzer target; GAME_FUZZ_TARGET names the reader (see Targets.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/Targets.h"

namespace {
TFuzzTarget Target() {
    static const TFuzzTarget target = [] {
        const TFuzzTarget t = FuzzTargetByName(GAME_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "unknown fuzz target %s\n", GAME_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    return target;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunFuzzInput(Target(), data, size);
    return 0;
}
