#pragma once

#include <chrono>
#include <cstdint>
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

// Does the work of `request` (doProbeWork) in a probe process of its own and
// waits at most `limit` for it. Plugin code runs only there: its output is
// captured, and whatever it does (ends the process, crashes, hangs, leaves
// processes behind that keep its streams open) ends only the probe. The probe
// dies with the tool. `log` is the tool's; the probe logs as it would.
ProbeEnd runProbe(const ProbeRequest& request, std::chrono::milliseconds limit, LibraryLogCapture& log);

// A limit in seconds as runProbe takes it.
inline std::chrono::milliseconds probeLimit(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace navu::cli
