// Registration of the example plugins as a package installs them (stripped)
// with the digest list's verification on, against the same registration
// with it off, taking turns; and the rate at which the verification hashes a
// plugin file, which the platform's cryptography sets.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchManager.h"
#include "bench/FactoryServices.h"
#include "bench/PairedTiming.h"
#include "bench/TargetSummary.h"
#include "plugin2/PluginServiceFactory.h"
#include "toolkit/DigestListVerifier.h"
#include "toolkit/LibraryVerifier.h"
#include "toolkit/ReadOnlyFile.h"

namespace navubench {

namespace {

namespace fs = std::filesystem;
using navu::tools::DigestListVerifier;
using navu::tools::LibraryVerifier;

// Each side's preparation empties the manager and sets the verifier it needs, so the paired calls
// differ only in whether a verifier is installed, whichever side goes first.
void registrationVerified(benchmark::State& state) {
    FactoryServices::recordNothing();
    const std::string directory = NAVU_BENCH_PACKAGED_EXAMPLES;
    BenchManager manager(navu::plugin2::PluginServiceFactory::getInstance());
    manager.setPluginSearchPath(directory);
    const auto verifier = std::make_shared<DigestListVerifier>(NAVU_BENCH_PACKAGED_DIGESTS, directory);
    runPairedEachPrepared(
        state,
        [&] {
            // Without this, a registration would meet the plugins that the other side's turn left
            // in the manager.
            manager.destroyPlugins();
            LibraryVerifier::install(verifier);
        },
        [&manager] { return manager.registerPlugins(""); },
        [&] {
            manager.destroyPlugins();
            LibraryVerifier::install(nullptr);
        },
        [&manager] { return manager.registerPlugins(""); });
    // The installed verifier outlives this function, and the last turn may have been the verified
    // one; left in place, it would also check the plugins of benchmarks that run later.
    LibraryVerifier::install(nullptr);
    // The manager is emptied before each registration, so this counts the plugins of the last one
    // alone, not a sum over the iterations.
    if (manager.getNumberOfPlugins(navu::plugin2::PluginManager::REGISTERED_PLUGINS) < 4) {
        state.SkipWithError("not every plugin was registered");
    }
}

// A file of 64 MiB, listed with another digest: the check hashes all of it
// and then finds the digest differs, as it would find it equal.
void hashingRate(benchmark::State& state) {
    // The process id keeps the directories of benchmark processes running at the same time apart.
    const fs::path directory = fs::temp_directory_path() / ("navu-bench-digest-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const fs::path plugin = directory / "checkLarge.dll";
    constexpr std::size_t kSize = std::size_t{64} << 20;
    {
        std::vector<char> bytes(kSize);
        for (std::size_t index = 0; index < kSize; ++index) {
            // The product is taken before the shift and the cast keeps its low byte: index 1 gives
            // 2654435761 >> 13 = 324027, whose low byte is 187.
            bytes[index] = static_cast<char>(index * 2654435761u >> 13);
        }
        std::ofstream(plugin, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(kSize));
        // Both streams are temporaries, so each file is flushed and closed at the end of its
        // statement, before the verifier and the hashing read them.
        std::ofstream(directory / "list.sha256") << std::string(64, '0') << "  checkLarge.dll\n";
    }
    const DigestListVerifier verifier((directory / "list.sha256").string(), directory.string());
    const navu::tools::ReadOnlyFile file(plugin.string());
    for (auto _ : state) {
        const DigestListVerifier::Finding finding = verifier.check(plugin.string(), file);
        // Any other verdict means the check did not take the path being measured, so its time
        // would say nothing about hashing. SkipWithError does not leave the loop by itself, hence
        // the break.
        if (finding.verdict != DigestListVerifier::Verdict::digestDiffers) {
            state.SkipWithError(finding.reason.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
    // Counts decimal gigabytes, and kIsRate divides by the elapsed time: 10 iterations are
    // 671,088,640 bytes, so 0.5 s gives about 1.34 GB/s.
    state.counters["GB_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kSize) / 1e9, benchmark::Counter::kIsRate);
    fs::remove_all(directory);
}

BENCHMARK(registrationVerified)
    ->Name("verification/registration_examples_on_vs_off")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(hashingRate)->Name("verification/hashing_rate")->Unit(benchmark::kMillisecond)->UseRealTime();

// The first check has no bound, so its 0 is no target and the ratio is only reported. The second
// asks for 1.0 GB/s, which allows about 67 ms for the 64 MiB file.
[[maybe_unused]] const bool kTargetsRegistered =
    TargetSummary::add(
        {"verification: registration of the packaged example plugins, digest list on vs off",
         TargetSummary::counter("verification/registration_examples_on_vs_off", "ratio"), "x", TargetCheck::Bound::none,
         0, TargetSummary::perItemBeside("verification/registration_examples_on_vs_off", 4, "plugin", "off")}) &&
    TargetSummary::add({"verification: SHA-256 hashing rate of a plugin file",
                        TargetSummary::counter("verification/hashing_rate", "GB_per_s"), "GB/s",
                        TargetCheck::Bound::atLeast, 1.0});

}  // namespace

}  // namespace navubench
