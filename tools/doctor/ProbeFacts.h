#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace navu::cli {

// One service a plugin announced while it was probed.
struct AnnouncedService {
    enum class Call { notCalled, object, null, threw, noKey };

    int type = 0;
    std::string factoryName;
    std::string pattern;
    std::string systemCheckInfo;
    // Why the pattern does not compile; empty when it does.
    std::string patternError;
    bool factoryExported = false;
    // An exported name that differs from the factory's name only in letter case.
    std::string factorySuggestion;
    // The one call of the service factory function, with a key the pattern accepts.
    Call call = Call::notCalled;
    std::string callKey;
    std::string callError;
};

// What loading and initialising one plugin library showed, gathered without
// judging it.
struct ProbeFacts {
    enum class Outcome { notRun, succeeded, returnedFalse, threw, threwNonStandard };

    // Why the probe did not finish (the process crashed, exited or was ended
    // at its time limit); empty when it did.
    std::string crash;
    bool timedOut = false;
    // What the plugin wrote to standard output or standard error.
    std::string output;
    bool loaded = false;
    std::string loadError;
    bool exportsGetTypes = false;
    std::string getTypesError;
    std::vector<int> protocols;
    bool exportsInitialize = false;
    Outcome outcome = Outcome::notRun;
    std::string thrown;
    // The exception that left the initialisation came from a pattern that does not compile.
    bool thrownByPattern = false;
    bool versionSet = false;
    std::string productVersion;
    std::string fileVersion;
    std::string minCoreVersion;
    std::string onLoadName;
    std::string onUnloadName;
    bool onLoadExported = false;
    bool onUnloadExported = false;
    std::string onLoadSuggestion;
    std::string onUnloadSuggestion;
    std::vector<AnnouncedService> services;
    // What the on-load or on-unload function threw.
    std::string lifecycleError;
    bool unloaded = true;
    std::string unloadError;
    // The library was still mapped after it had been unloaded.
    bool staysMapped = false;
};

void to_json(nlohmann::json& json, const AnnouncedService& service);
void from_json(const nlohmann::json& json, AnnouncedService& service);
void to_json(nlohmann::json& json, const ProbeFacts& facts);
void from_json(const nlohmann::json& json, ProbeFacts& facts);

}  // namespace navu::cli
