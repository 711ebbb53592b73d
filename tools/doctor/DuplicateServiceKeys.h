#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/doctor/Finding.h"
#include "tools/doctor/PluginDiagnosis.h"

namespace navu::cli {

class LibraryLogCapture;

// A service key (type name, ":", pattern) that more than one announcement
// carries, with the one the service factory keeps once every plugin is
// registered, and the files the host's own requests are served by.
struct DuplicateServiceKey {
    struct Announcer {
        std::string file;
        // The file's absolute path.
        std::string path;
        std::string productVersion;
    };
    // One request for a service key the pattern accepts, as the library runs it.
    struct Request {
        std::string key;
        // The file that served it; empty when no service was made.
        std::string servedBy;
        // The filter of the pass that registered that file.
        std::string filter;
        // Why the request gave no answer; empty when it did.
        std::string failure;
    };

    std::string key;
    int type = 0;
    std::string pattern;
    // In registration order.
    std::vector<Announcer> announcers;
    std::size_t winner = 0;
    // Why the winner is kept, as a sentence.
    std::string reason;
    std::vector<Request> requests;
};

// The service keys announced more than once by the plugins the library
// registers, taken in registry order and settled as the service factory
// settles them.
std::vector<DuplicateServiceKey> findDuplicateServiceKeys(const std::vector<PluginDiagnosis>& plugins);

// Runs the library's own request, in a probe on `directory` (absolute, as
// PluginWalk names it), for each key the doctor finds the pattern of each of
// `duplicates` to accept: a key sampled from the pattern, and the name of
// each announcing file without "check" and ".dll". Notes the file that
// served each in `requests`, and returns a warning for each request served
// by another announcer than the winner of a full registration: the key's
// filters registered that one first.
std::vector<Finding> settleByRequests(std::vector<DuplicateServiceKey>& duplicates, const std::string& directory,
                                      double limitSeconds, LibraryLogCapture& log);

nlohmann::ordered_json toJson(const std::vector<DuplicateServiceKey>& duplicates);

}  // namespace navu::cli
