#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/probe/ProbeRequest.h"

namespace navu::cli {

class LibraryLogCapture;

// How a probe process ended.
struct ProbeEnd {
    enum class Kind {
        // The work finished and handed over its report.
        reported,
        // The process ended with an exit status before the work finished.
        exited,
        // A signal (or an unhandled exception on Windows) ended it.
        crashed,
        // It did not finish within its time limit and was ended.
        timedOut,
        // The process could not be started or its report not read.
        failed
    };

    Kind kind = Kind::failed;
    // The exit status (Exited) or the signal number (Crashed).
    int code = 0;
    // What ended it, as a clause: "signal 6, Aborted", "exited with status 0".
    std::string description;
    // The report the work handed over (Reported only).
    std::vector<std::uint8_t> report;
    // What the process wrote to standard output and standard error, at most a
    // few kilobytes; it never reaches the tool's own streams.
    std::string output;
};

// The longest and the shortest time limit of a probe, in seconds: a longer
// one would overflow the clocks' arithmetic, a shorter one is no time at all.
inline constexpr double kLongestProbeSeconds = 7 * 24 * 3600;
inline constexpr double kShortestProbeSeconds = 0.001;

// `seconds` within the bounds above; any positive number, infinity included.
inline double clampedProbeSeconds(double seconds) {
    return seconds < kShortestProbeSeconds ? kShortestProbeSeconds
                                           : (seconds > kLongestProbeSeconds ? kLongestProbeSeconds : seconds);
}

// A limit in seconds as runProbe takes it, clamped as clampedProbeSeconds does.
inline std::chrono::milliseconds probeLimit(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(clampedProbeSeconds(seconds) * 1000));
}

// The largest report a probe may hand over; a larger one is a failure of the
// work, which the tool stops reading.
inline constexpr std::size_t kLargestReportBytes = 64u << 20;

// Does the work of `request` (doProbeWork) in a probe process of its own and
// waits at most `limit` for it. Plugin code runs only there: its output is
// captured, and whatever it does (ends the process, crashes, hangs, leaves
// processes behind that keep its streams open) ends only the probe. The probe
// dies with the tool; the processes it started end with it. `log` is the
// tool's; the probe logs as it would.
ProbeEnd runProbe(const ProbeRequest& request, std::chrono::milliseconds limit, LibraryLogCapture& log);

// The most probes probeEachFile runs side by side (never more than the
// processors there are), and the fewest files it gives each: a probe costs a
// process, worth it only for a run of files.
inline constexpr std::size_t kMostProbesSideBySide = 8;
inline constexpr std::size_t kFewestFilesPerProbe = 32;

// Does `work` for each of `files` (its one argument) as runProbe would and
// returns how each ended, in the order given. The files are split into
// contiguous runs, probed side by side (see the bounds above); a probe works
// through its run in order and reports after each file, and each file has
// `limit`; a file that ends its probe (a crash, an exit, a hang, a report
// that is not one) is charged with it and the rest of its run starts in a
// new probe, as does the file after one that left a thread, a process or its
// library behind. So each file's end, output and messages are those it would
// have in a probe of its own. What a probe writes up to a file's report is
// that file's output. `starting` is told the index of each file, in order,
// by the time the files before it are finished.
std::vector<ProbeEnd> probeEachFile(const ProbeWork& work, const std::vector<std::string>& files,
                                    std::chrono::milliseconds limit, LibraryLogCapture& log,
                                    const std::function<void(std::size_t)>& starting);

#ifdef _WIN32
// In a probe process of the tool's own on Windows, the probe's side of
// probeEachFile: does `work` for the files of a list and reports after each
// to `reportStream` (as the tool named it). `arguments` are the list's file,
// the output mark and the index of the list's first file. Returns the exit
// status; throws for arguments it cannot use.
int workThroughFileList(const ProbeWork& work, const std::string& reportStream,
                        const std::vector<std::string>& arguments, LibraryLogCapture& log);
#endif

}  // namespace navu::cli
