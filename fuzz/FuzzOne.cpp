// One libFuzzer target; GAME_FUZZ_TARGET names the reader (see Targets.h), or with
// GAME_FUZZ_LOADERS the loader (see loaders/LoaderTargets.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/Targets.h"
#ifdef GAME_FUZZ_LOADERS
#include "fuzz/loaders/LoaderTargets.h"
#define GAME_FUZZ_LOOKUP LoaderFuzzTargetByName
#elif defined(GAME_FUZZ_GAME)
#include "fuzz/game/ReplayTarget.h"
#define GAME_FUZZ_LOOKUP GameFuzzTargetByName
#else
#define GAME_FUZZ_LOOKUP FuzzTargetByName
#endif

namespace {
TFuzzTarget Target() {
    static const TFuzzTarget target = [] {
        const TFuzzTarget t = GAME_FUZZ_LOOKUP(GAME_FUZZ_TARGET);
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
