#pragma once

#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace navubench {

// The time library and baseline took over all iterations of one run.
struct PairedTotals {
    double librarySeconds = 0;
    double baselineSeconds = 0;
    std::int64_t iterations = 0;
};

// Times a library operation and its baseline in the same iterations, taking
// turns at going first, so that a machine whose speed drifts slows both
// alike. The iteration time is the library's (the benchmark needs
// UseManualTime); the counter "baseline_us" holds the baseline's time per
// iteration and "ratio" library time over baseline time. `prepare` runs
// untimed before each pair; `library` and `baseline` return false on failure.
// Operations of a few hundred nanoseconds are best timed in batches, so that
// reading the clock does not weigh on the figures. Empty totals after a failure.
template <typename Prepare, typename Library, typename Baseline>
PairedTotals runPaired(benchmark::State& state, Prepare prepare, Library library, Baseline baseline);

// As runPaired, but each side has an untimed preparation of its own, run right
// before it: for two operations that each need the process in a state of its
// own, such as the one service factory with other services recorded.
template <typename PrepareLibrary, typename Library, typename PrepareBaseline, typename Baseline>
PairedTotals runPairedEachPrepared(benchmark::State& state, PrepareLibrary prepareLibrary, Library library,
                                   PrepareBaseline prepareBaseline, Baseline baseline);

namespace detail {

template <typename Prepare, typename PrepareLibrary, typename Library, typename PrepareBaseline, typename Baseline>
PairedTotals runPairedSides(benchmark::State& state, Prepare& prepare, PrepareLibrary& prepareLibrary, Library& library,
                            PrepareBaseline& prepareBaseline, Baseline& baseline) {
    using Clock = std::chrono::steady_clock;
    double librarySeconds = 0;
    double baselineSeconds = 0;
    bool baselineFirst = false;
    const auto timed = [&state](auto& prepareSide, auto& operation, double& seconds) {
        prepareSide();
        const Clock::time_point start = Clock::now();
        const bool succeeded = operation();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!succeeded) {
            state.SkipWithError("the operation failed");
        }
        return succeeded;
    };
    for (auto _ : state) {
        prepare();
        double libraryTime = 0;
        double baselineTime = 0;
        const bool succeeded =
            baselineFirst
                ? timed(prepareBaseline, baseline, baselineTime) && timed(prepareLibrary, library, libraryTime)
                : timed(prepareLibrary, library, libraryTime) && timed(prepareBaseline, baseline, baselineTime);
        if (!succeeded) {
            return PairedTotals{};
        }
        baselineFirst = !baselineFirst;
        librarySeconds += libraryTime;
        baselineSeconds += baselineTime;
        state.SetIterationTime(libraryTime);
    }
    state.counters["baseline_us"] = benchmark::Counter(baselineSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = baselineSeconds > 0 ? librarySeconds / baselineSeconds : 0;
    return PairedTotals{librarySeconds, baselineSeconds, static_cast<std::int64_t>(state.iterations())};
}

}  // namespace detail

template <typename Prepare, typename Library, typename Baseline>
PairedTotals runPaired(benchmark::State& state, Prepare prepare, Library library, Baseline baseline) {
    const auto nothing = [] {};
    return detail::runPairedSides(state, prepare, nothing, library, nothing, baseline);
}

template <typename PrepareLibrary, typename Library, typename PrepareBaseline, typename Baseline>
PairedTotals runPairedEachPrepared(benchmark::State& state, PrepareLibrary prepareLibrary, Library library,
                                   PrepareBaseline prepareBaseline, Baseline baseline) {
    const auto nothing = [] {};
    return detail::runPairedSides(state, nothing, prepareLibrary, library, prepareBaseline, baseline);
}

}  // namespace navubench
