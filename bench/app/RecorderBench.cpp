// The cost of keeping the crash recording: what the frame loop adds to every tick, for a tick
// where nothing changed and for one where the pointer moved and the input states changed, as a
// share of one core at the game's 100 ticks a second; and the picture checks of a recording
// asked for.
#include <benchmark/benchmark.h>

#include "app/Recorder.h"

namespace {

constexpr double TickMs = 10.0;

void ReportShareOfCore(benchmark::State& state) {
    // The seconds of an iteration over the seconds a tick lasts, in per cent: the inverted rate
    // is seconds / (value x iterations).
    state.counters["core_pct"] =
        benchmark::Counter(TickMs / 1000.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_RecordUnchangedTick(benchmark::State& state) {
    TGameRecorder recorder(TRecordingHeader{}, TGameRecorder::CrashRecordingBytes);
    const TTickStart start{{320, 240}, false, 100};
    const TPollResult poll{0, {320, 240}, false};
    for (auto _ : state) {
        recorder.TickStarting(start);
        recorder.Polled(poll);
        recorder.TickEnded();
    }
    ReportShareOfCore(state);
}
BENCHMARK(BM_RecordUnchangedTick);

void BM_RecordChangingTick(benchmark::State& state) {
    TGameRecorder recorder(TRecordingHeader{}, TGameRecorder::CrashRecordingBytes);
    int32_t i = 0;
    for (auto _ : state) {
        ++i;
        const TPoint at{i % 640, (i / 3) % 480};
        recorder.TickStarting(TTickStart{at, (i & 64) != 0, 100});
        recorder.Polled(TPollResult{static_cast<uint64_t>(i & 15), at, (i & 64) != 0});
        recorder.TickEnded();
    }
    ReportShareOfCore(state);
}
BENCHMARK(BM_RecordChangingTick);

// The picture checksum a recording asked for holds every 500th tick, of the whole back surface.
void BM_RecordPictureCheck(benchmark::State& state) {
    const std::vector<uint16_t> pixels(641 * 481, 0x1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(PictureChecksum(pixels));
    // Spread over the 500 ticks it stands for.
    state.counters["core_pct"] = benchmark::Counter(
        TGameRecorder::PictureCheckTicks * TickMs / 1000.0 / 100.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordPictureCheck);

} // namespace
