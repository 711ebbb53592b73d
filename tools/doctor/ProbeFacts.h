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
    // The service the call made did not delete the regex service it was
    // given when it was deleted itself, so the plugin stays in use.
    bool keepsUse = false;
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
    // The library registers destructors for thread exit (a thread-local
    // object with a destructor), which keep it mapped while a thread that
    // used it lives.
    bool registersThreadExit = false;
};

// The conversions of the probe's report. The probe leaves crash, timedOut
// and output to the tool, which sees how the probe ended.
NLOHMANN_JSON_SERIALIZE_ENUM(AnnouncedService::Call, {
                                                         {AnnouncedService::Call::notCalled, "not-called"},
                                                         {AnnouncedService::Call::object, "object"},
                                                         {AnnouncedService::Call::null, "null"},
                                                         {AnnouncedService::Call::threw, "threw"},
                                                         {AnnouncedService::Call::noKey, "no-key"},
                                                     })
NLOHMANN_JSON_SERIALIZE_ENUM(ProbeFacts::Outcome, {
                                                      {ProbeFacts::Outcome::notRun, "not-run"},
                                                      {ProbeFacts::Outcome::succeeded, "succeeded"},
                                                      {ProbeFacts::Outcome::returnedFalse, "returned-false"},
                                                      {ProbeFacts::Outcome::threw, "threw"},
                                                      {ProbeFacts::Outcome::threwNonStandard, "threw-non-standard"},
                                                  })
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AnnouncedService, type, factoryName, pattern, systemCheckInfo, patternError,
                                   factoryExported, factorySuggestion, call, callKey, callError, keepsUse)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ProbeFacts, loaded, loadError, exportsGetTypes, getTypesError, protocols,
                                   exportsInitialize, outcome, thrown, thrownByPattern, versionSet, productVersion,
                                   fileVersion, minCoreVersion, onLoadName, onUnloadName, onLoadExported,
                                   onUnloadExported, onLoadSuggestion, onUnloadSuggestion, services, lifecycleError,
                                   unloaded, unloadError, staysMapped, registersThreadExit)

}  // namespace navu::cli
