// Runs the benchmarks, then prints every figure with its target, computed
// from the medians of the repetitions.

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include <benchmark/benchmark.h>

#include "bench/BenchWorkspace.h"
#include "bench/QuietLogging.h"
#include "bench/SummaryReporter.h"
#include "bench/TargetSummary.h"
#include "toolkit/NavuSettings.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    navubench::disableAllLogLevels();
    // The factory's start-up then finds an empty plugin directory.
    navu::tools::NavuSettings settings;
    settings.setBasisUsePluginDir(true);
    settings.setBasisHomeDir(navubench::BenchWorkspace::instance().homeDirectory());

    navubench::SummaryReporter reporter(::isatty(::fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();
    navubench::TargetSummary::print(reporter.results(), std::cout);
    benchmark::Shutdown();
    return 0;
}
