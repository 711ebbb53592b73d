#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/probe/LibraryLogCapture.h"

namespace navu::cli {

// One service of a registered plugin, as its description holds it.
struct RegisteredService {
    std::int32_t type = 0;
    std::string factoryName;
    std::string pattern;
    std::string systemCheckInfo;
};

// What the library's registration of one plugin file gave, taken from the
// record it made. Gathered in a probe process and handed back as a report.
struct FileRegistration {
    bool registered = false;
    std::string productVersion;
    std::string fileVersion;
    // Whether the library stayed loaded after the registration.
    bool loaded = false;
    std::vector<RegisteredService> services;
    // The library's messages of level 3 and up while it registered the file.
    std::vector<std::string> failureMessages;
    // Everything the library logged in the probe, for the tool to show.
    std::vector<LibraryLogMessage> log;
};

// The conversions of the probe's report.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RegisteredService, type, factoryName, pattern, systemCheckInfo)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FileRegistration, registered, productVersion, fileVersion, loaded, services,
                                   failureMessages, log)

// Registers the one file `path` through a plugin manager of the tool's
// (the library's own registration: protocol, initialisation, version check,
// unloading afterwards). Runs plugin code: only in a probe process.
FileRegistration registerFile(const std::string& path, LibraryLogCapture& log);

std::vector<std::uint8_t> toReport(const FileRegistration& registration);
// Throws for a report that is not one.
FileRegistration fileRegistrationOf(const std::vector<std::uint8_t>& report);

}  // namespace navu::cli
