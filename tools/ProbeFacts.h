#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace navu::tool {

// One service a plugin announced while it was probed.
struct AnnouncedService {
    int type = 0;
    std::string factoryName;
    std::string pattern;
    std::string systemCheckInfo;
    // Why the pattern does not compile; empty when it does.
    std::string patternError;
    bool factoryExported = false;
};

// What loading and initialising one plugin library showed, gathered without
// judging it.
struct ProbeFacts {
    enum class Outcome { NotRun, Succeeded, ReturnedFalse, Threw, ThrewNonStandard };

    // Why the probe did not finish (the process crashed or exited); empty when it did.
    std::string crash;
    bool loaded = false;
    std::string loadError;
    bool exportsGetTypes = false;
    std::string getTypesError;
    std::vector<int> protocols;
    bool exportsInitialize = false;
    Outcome outcome = Outcome::NotRun;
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
    std::vector<AnnouncedService> services;
    bool unloaded = true;
    std::string unloadError;
    // The library was still mapped after it had been unloaded.
    bool staysMapped = false;
};

void to_json(nlohmann::json& json, const AnnouncedService& service);
void from_json(const nlohmann::json& json, AnnouncedService& service);
void to_json(nlohmann::json& json, const ProbeFacts& facts);
void from_json(const nlohmann::json& json, ProbeFacts& facts);

}  // namespace navu::tool
