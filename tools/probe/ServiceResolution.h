#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin2/iface/PluginServiceType.h"
#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/PluginFile.h"

namespace navu::cli {

class ServiceTypeChoice;

// One registration pass: the tool's start-up pass ("commonData"), one pass
// per filter of the key the tool ran itself until a registered plugin was
// competent, or the passes the service factory ran on its own while it
// looked for a service (phase "factory", no filter).
struct ResolutionPass {
    std::string phase;
    std::string filter;
    // Absolute paths, in the order the library registered them.
    std::vector<std::string> registered;
    std::vector<std::string> failed;
    // The library's messages of level 3 and up during the pass.
    std::vector<std::string> libraryMessages;
};

// What asking the service factory for one service produced, gathered in a
// probe process.
struct Resolution {
    std::vector<ResolutionPass> passes;
    // The library refuses the key as no service key, and runs no pass for it.
    bool keyRefused = false;
    bool found = false;
    bool available = false;
    // The plugin in use while the service exists: the one that made it.
    std::string servingPath;
    std::string productVersion;
    std::string fileVersion;
    std::string pattern;
    std::string systemCheckInfo;
    // The library's messages of level 3 and up while the factory created the service.
    std::vector<std::string> libraryMessages;
    // What the service factory function threw.
    std::string thrown;
    std::vector<LibraryLogMessage> log;
};

// The conversions of the probe's report.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ResolutionPass, phase, filter, registered, failed, libraryMessages)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Resolution, passes, keyRefused, found, available, servingPath, productVersion,
                                   fileVersion, pattern, systemCheckInfo, libraryMessages, thrown, log)

// Starts the library on `directory`, runs the registration passes of `key`
// and asks the service factory for a service of `choice`'s type. `files` are
// the plugin files of the directory in registry order. Runs plugin code:
// only in a probe process.
Resolution resolveService(const std::string& directory, const std::vector<PluginFile>& files,
                          const ServiceTypeChoice& choice, const std::string& key, LibraryLogCapture& log);

// A request for a service as resolveService runs it, in a probe process of
// its own: what it showed, or why the probe gave no answer.
struct ProbedResolution {
    Resolution resolution;
    // Why there is no answer, as a clause; empty when the probe reported.
    std::string failure;
    // What the plugins wrote to standard output or standard error.
    std::string output;
};

// Runs the request of `key` for a service of the type printed as `typeName`
// on the plugin files of `directory` (absolute, as PluginWalk names it) in a
// probe within `limitSeconds`; what the library logged there is shown as if
// logged here.
ProbedResolution resolveInProbe(const std::string& directory, const std::string& typeName, const std::string& key,
                                double limitSeconds, LibraryLogCapture& log);

std::vector<std::uint8_t> toReport(const Resolution& resolution);
// Throws for a report that is not one.
Resolution resolutionOf(const std::vector<std::uint8_t>& report);

}  // namespace navu::cli
