#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/session/ProbeRequest.h"

namespace navu::cli {

class LibraryLogCapture;

// Does the work of `request` in this process, which must be a probe
// process, and returns its report. Throws for an unknown request.
std::vector<std::uint8_t> doProbeWork(const ProbeRequest& request, LibraryLogCapture& log);

// The first argument of a probe process of the tool's own on Windows.
inline constexpr const char* kProbeProcessArgument = "--probe-process";

// The main function of a probe process of the tool's own: `arguments` are
// the request's kind, the file that receives the report, the lowest log
// level shown ("-" for none) and the request's arguments. Returns the exit status.
int runProbeProcess(const std::vector<std::string>& arguments);

}  // namespace navu::cli
