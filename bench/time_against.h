#pragma once
// Times `ours` and `reference` in the same loop, alternating which goes first, and reports the
// time of each per run in the given unit ("ours_<unit>", "reference_<unit>"; scale 1e3 for
// milliseconds, 1e6 for microseconds) and their ratio (above 1: ours is slower).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

template <typename Ours, typename Reference>
void timeAgainst(benchmark::State& state, Ours ours, Reference reference, double scale, const char* unit) {
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, referenceSeconds = 0;
    bool oursFirst = true;
    auto timed = [](auto&& run, double& seconds) {
        const auto t0 = Clock::now();
        run();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        if (oursFirst) {
            timed(ours, oursSeconds);
            timed(reference, referenceSeconds);
        } else {
            timed(reference, referenceSeconds);
            timed(ours, oursSeconds);
        }
        oursFirst = !oursFirst;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters[std::string("ours_") + unit] = scale * oursSeconds / runs;
    state.counters[std::string("reference_") + unit] = scale * referenceSeconds / runs;
    state.counters["time_ratio"] = oursSeconds / referenceSeconds;
}
