// The navuplugin2 tool on a directory of one-service plugins, each run a
// process of its own, against one process that registers the same files
// through the library without any isolation: what running the plugin code in
// probe processes costs. Both run in every iteration, taking turns at going
// first.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchWorkspace.h"
#include "bench/PairedTiming.h"
#include "bench/TargetSummary.h"

// Registers one benchmark per tool command before main starts, and beside them the checks that
// judge the results. Each iteration runs the tool and the registrar as child processes over the
// same directory, waits for both and hands their success to runPaired. The checks look up their
// figures by benchmark and counter name, so a name changed in the table of cases must change there
// too.
extern char** environ;

namespace navubench {

namespace {

// Runs `program` with `arguments`, its output to /dev/null; true when it
// ends with a status of 0 or 1 (1: the tool found a finding).
bool runQuietly(const std::string& program, std::vector<std::string> arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Works on the by-value copy, so the caller's vector can be passed again in the next
    // iteration.
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers refer to the strings inside the vector, so it must not change between here and
    // the spawn; argv[0] therefore has to be inserted before.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A failed spawn ends the test before waitpid, which with child still 0 would wait for any
    // child of the process group. A child killed by a signal fails WIFEXITED, and the registrar's
    // status 2, for no plugin registered, counts as failure too.
    return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

void toolCommand(benchmark::State& state, const char* command, int plugins) {
    const std::string& directory = BenchWorkspace::instance().pluginCopies("benchOne", "checktool", plugins);
    std::vector<std::string> arguments = {"--plugin-dir", directory, command};
    if (std::string(command) != "inventory") {
        arguments.push_back("--json");
    }
    runPaired(
        state, [] {}, [&] { return runQuietly(NAVU_TOOL_PATH, arguments); },
        [&] { return runQuietly(NAVU_BENCH_REGISTRAR_PATH, {directory}); });
    // Counts plugins, not processes: 5 iterations over 500 plugins give 2500 items.
    state.SetItemsProcessed(state.iterations() * plugins);
}

[[maybe_unused]] const bool kBenchmarksRegistered = [] {
    const struct {
        const char* name;
        const char* command;
        int plugins;
    } cases[] = {
        {"tool/list_500", "list", 500},
        {"tool/inventory_500", "inventory", 500},
        {"tool/versions_500", "versions", 500},
        {"tool/doctor_2000", "doctor", 2000},
    };
    // RegisterBenchmark keeps copies of the arguments, so the table may end with the lambda; the
    // command pointers stay valid because they point to literals.
    for (const auto& run : cases) {
        benchmark::RegisterBenchmark(run.name, toolCommand, run.command, run.plugins)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
    return true;
}();

// The count must equal the one in the table of cases, since the time is divided by it: 50 ms for
// 500 plugins shows as 100 us each.
std::function<std::string(const BenchResults&)> unisolatedBeside(const std::string& benchmark, int plugins) {
    return TargetSummary::perItemBeside(benchmark, plugins, "plugin", "one unisolated process");
}

[[maybe_unused]] const bool kTargetsRegistered =
    TargetSummary::add({"tool list, 500 one-service plugins, vs one unisolated process",
                        TargetSummary::counter("tool/list_500", "ratio"), "x", TargetCheck::Bound::atMost, 1.5,
                        unisolatedBeside("tool/list_500", 500)}) &&
    TargetSummary::add({"tool inventory, 500 one-service plugins, vs one unisolated process",
                        TargetSummary::counter("tool/inventory_500", "ratio"), "x", TargetCheck::Bound::atMost, 1.5,
                        unisolatedBeside("tool/inventory_500", 500)}) &&
    TargetSummary::add({"tool versions, 500 one-service plugins, vs one unisolated process",
                        TargetSummary::counter("tool/versions_500", "ratio"), "x", TargetCheck::Bound::atMost, 1.5,
                        unisolatedBeside("tool/versions_500", 500)}) &&
    TargetSummary::add({"tool doctor, 2000 one-service plugins, seconds",
                        [](const BenchResults& results) -> std::optional<double> {
                            // Doctor is held to an absolute time: 1.8e9 ns become 1.8 s, within
                            // the 2.0 allowed.
                            const std::optional<double> nanoseconds = results.timeNs("tool/doctor_2000");
                            return nanoseconds ? std::optional<double>(*nanoseconds / 1e9) : std::nullopt;
                        },
                        "s", TargetCheck::Bound::atMost, 2.0, unisolatedBeside("tool/doctor_2000", 2000)});

}  // namespace

}  // namespace navubench
