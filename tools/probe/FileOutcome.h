#pragma once

#include <string>

#include "tools/probe/FileRegistration.h"
#include "tools/probe/PluginFile.h"
#include "tools/probe/ProbeProcess.h"

namespace navu::cli {

// One plugin file after the tool had the library register it in a probe.
struct FileOutcome {
    PluginFile file;
    ProbeEnd::Kind end = ProbeEnd::Kind::failed;
    // What ended the probe early ("signal 6, Aborted"); empty when it reported.
    std::string endDescription;
    // What the plugin wrote to standard output or standard error.
    std::string output;
    FileRegistration registration;
    // The time limit of the probe, in seconds.
    double limitSeconds = 0;

    bool registered() const { return end == ProbeEnd::Kind::reported && registration.registered; }
    // "refused", "timed-out", "crashed", "exited" or "probe-failed"; empty when registered.
    std::string failureKind() const;
    // Why the file is not registered, as a sentence; empty when it is.
    std::string failure() const;
};

// `seconds` as a text of the messages: "10 s", "0.5 s".
std::string describeSeconds(double seconds);

}  // namespace navu::cli
