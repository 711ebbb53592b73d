#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/LibraryLogCapture.h"

namespace navu::tool {

// A plugin library that a registration pass could not register, and why, in
// the library's words.
struct FailedRegistration {
    std::string library;
    std::string reason;
};

// One run of PluginManager::registerPlugins, as its log messages tell it.
struct RegistrationPass {
    std::string filter;
    // Full paths of the libraries this pass registered, in order.
    std::vector<std::string> registered;
    std::vector<FailedRegistration> failed;
    // The pass found every plugin registered already and did nothing.
    bool allRegisteredBefore = false;

    // "registered a.dll, b.dll", "nothing new registered", ...
    std::string describeResult() const;
    // `filter` quoted, the empty one marked as selecting every plugin.
    std::string describeFilter() const;
    nlohmann::ordered_json toJson() const;
};

// The registration passes among the library messages [from, to).
std::vector<RegistrationPass> readRegistrationPasses(const std::vector<LibraryLogMessage>& messages,
                                                     std::size_t from, std::size_t to);

// Every library that a pass among `passes` failed to register.
std::vector<FailedRegistration> failedRegistrations(const std::vector<RegistrationPass>& passes);

// Every library that a registration pass logged since `mark` failed to register.
std::vector<FailedRegistration> failedRegistrationsSince(const LibraryLogCapture& log, std::size_t mark);

// A note naming each failed library with the library's reason, pointing to
// "doctor"; nothing when there are none.
void printRegistrationFailures(std::ostream& out, const std::vector<FailedRegistration>& failures);

nlohmann::ordered_json toJson(const std::vector<FailedRegistration>& failures);

}  // namespace navu::tool
