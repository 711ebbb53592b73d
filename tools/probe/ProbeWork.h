#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace navu::cli {

class LibraryLogCapture;
struct ProbeRequest;

// One kind of work that runs plugin code, so that a probe process can do it:
// by fork on POSIX systems, by a new process of the tool itself on Windows,
// which receives the work by its `kind`. `run` does the work of `arguments`
// in the probe and returns its report; it throws for arguments it cannot use.
struct ProbeWork {
    const char* kind;
    std::vector<std::uint8_t> (*run)(const std::vector<std::string>& arguments, LibraryLogCapture& log);
};

// The kinds of work of the probe machinery itself: "register" (one file),
// "resolve" (a directory, a service type, a key) and "inventory-raw" (a
// directory and a plugin filter, the library's own inventory text).
extern const ProbeWork kRegisterWork;
extern const ProbeWork kResolveWork;
extern const ProbeWork kInventoryRawWork;

// Does the work of `request` in this process, which must be a probe
// process, and returns its report. Throws as the work does.
std::vector<std::uint8_t> doProbeWork(const ProbeRequest& request, LibraryLogCapture& log);

// The first argument of a probe process of the tool's own on Windows.
inline constexpr const char* kProbeProcessArgument = "--probe-process";

// The word that follows the first three arguments of a probe process of
// the tool's own when it works through a list of files.
inline constexpr const char* kFileListArgument = "--file-list";

// The main function of a probe process of the tool's own: `arguments` are
// the kind of work (one of `works`), the file that receives the report, the
// lowest log level shown ("-" for none) and the work's arguments; or, to
// work through files, the report stream in the place of the file and then
// kFileListArgument and what workThroughFileList takes. Returns the exit
// status.
int runProbeProcess(const std::vector<std::string>& arguments, const std::vector<ProbeWork>& works);

}  // namespace navu::cli
