#pragma once
// Times a scene's frames against a reference's frames in the same run, batch by batch in turn,
// and reports us_per_frame (ours), the reference's time per frame under the given counter name
// and scale (1e6 for microseconds, 1e9 for nanoseconds), and ratio = ours / reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

template <typename Ours, typename Reference>
void timeFramesAgainstReference(benchmark::State& state, Ours& ours, Reference& reference, int framesPerBatch,
                                const char* referenceCounter, double referenceScale) {
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, referenceSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < framesPerBatch; ++i) ours.frame();
        const auto middle = Clock::now();
        for (int i = 0; i < framesPerBatch; ++i) reference.frame();
        const auto end = Clock::now();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
        frames += framesPerBatch;
    }
    const double f = static_cast<double>(frames);
    state.counters["us_per_frame"] = oursSeconds / f * 1e6;
    state.counters[referenceCounter] = referenceSeconds / f * referenceScale;
    state.counters["ratio"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
}
