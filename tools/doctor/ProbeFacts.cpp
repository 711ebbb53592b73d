/*
 * Converts the facts gathered about one plugin library to JSON and back. Writing a ProbeFacts
 * nests its announced services as an array of objects and turns the enums into short words;
 * reading asks for the same keys again. The key texts are therefore a contract between each
 * to_json and its from_json: a key renamed in one alone makes reading throw. Reading is strict
 * about missing keys and wrong value types, but not about enum words it does not know.
 */
#include "tools/doctor/ProbeFacts.h"

namespace navu::cli {

// The first pair is also the fallback: a value or word that the table lacks is converted with it,
// without an error. An outcome of "stopped" would read as notRun, so notRun has to stay first, and
// a new enumerator without its own pair would be written as "not-run".
NLOHMANN_JSON_SERIALIZE_ENUM(ProbeFacts::Outcome, {
                                                      {ProbeFacts::Outcome::notRun, "not-run"},
                                                      {ProbeFacts::Outcome::succeeded, "succeeded"},
                                                      {ProbeFacts::Outcome::returnedFalse, "returned-false"},
                                                      {ProbeFacts::Outcome::threw, "threw"},
                                                      {ProbeFacts::Outcome::threwNonStandard, "threw-non-standard"},
                                                  })

NLOHMANN_JSON_SERIALIZE_ENUM(AnnouncedService::Call, {
                                                         {AnnouncedService::Call::notCalled, "not-called"},
                                                         {AnnouncedService::Call::object, "object"},
                                                         {AnnouncedService::Call::null, "null"},
                                                         {AnnouncedService::Call::threw, "threw"},
                                                         {AnnouncedService::Call::noKey, "no-key"},
                                                     })

void to_json(nlohmann::json& json, const AnnouncedService& service) {
    // Every inner list is a pair that starts with a string, which makes the JSON library build an
    // object and not an array of arrays.
    json = {{"type", service.type},
            {"factoryName", service.factoryName},
            {"pattern", service.pattern},
            {"systemCheckInfo", service.systemCheckInfo},
            {"patternError", service.patternError},
            {"factoryExported", service.factoryExported},
            {"factorySuggestion", service.factorySuggestion},
            {"call", service.call},
            {"callKey", service.callKey},
            {"callError", service.callError}};
}

// A missing key makes at() throw, and a value of the wrong type makes get_to throw. The service is
// then half filled: without "call", the seven fields before it are already overwritten and the
// last three keep their old values.
void from_json(const nlohmann::json& json, AnnouncedService& service) {
    json.at("type").get_to(service.type);
    json.at("factoryName").get_to(service.factoryName);
    json.at("pattern").get_to(service.pattern);
    json.at("systemCheckInfo").get_to(service.systemCheckInfo);
    json.at("patternError").get_to(service.patternError);
    json.at("factoryExported").get_to(service.factoryExported);
    json.at("factorySuggestion").get_to(service.factorySuggestion);
    json.at("call").get_to(service.call);
    json.at("callKey").get_to(service.callKey);
    json.at("callError").get_to(service.callError);
}

void to_json(nlohmann::json& json, const ProbeFacts& facts) {
    json = {{"loaded", facts.loaded},
            {"loadError", facts.loadError},
            {"exportsGetTypes", facts.exportsGetTypes},
            {"getTypesError", facts.getTypesError},
            {"protocols", facts.protocols},
            {"exportsInitialize", facts.exportsInitialize},
            {"outcome", facts.outcome},
            {"thrown", facts.thrown},
            {"thrownByPattern", facts.thrownByPattern},
            {"versionSet", facts.versionSet},
            {"productVersion", facts.productVersion},
            {"fileVersion", facts.fileVersion},
            {"minCoreVersion", facts.minCoreVersion},
            {"onLoadName", facts.onLoadName},
            {"onUnloadName", facts.onUnloadName},
            {"onLoadExported", facts.onLoadExported},
            {"onUnloadExported", facts.onUnloadExported},
            {"onLoadSuggestion", facts.onLoadSuggestion},
            {"onUnloadSuggestion", facts.onUnloadSuggestion},
            {"services", facts.services},
            {"lifecycleError", facts.lifecycleError},
            {"unloaded", facts.unloaded},
            {"unloadError", facts.unloadError},
            {"staysMapped", facts.staysMapped}};
}

// Fields that the report does not carry keep what they held before the call, so start from a fresh
// ProbeFacts: there crash and output are empty and timedOut is false.
void from_json(const nlohmann::json& json, ProbeFacts& facts) {
    json.at("loaded").get_to(facts.loaded);
    json.at("loadError").get_to(facts.loadError);
    json.at("exportsGetTypes").get_to(facts.exportsGetTypes);
    json.at("getTypesError").get_to(facts.getTypesError);
    json.at("protocols").get_to(facts.protocols);
    json.at("exportsInitialize").get_to(facts.exportsInitialize);
    json.at("outcome").get_to(facts.outcome);
    json.at("thrown").get_to(facts.thrown);
    json.at("thrownByPattern").get_to(facts.thrownByPattern);
    json.at("versionSet").get_to(facts.versionSet);
    json.at("productVersion").get_to(facts.productVersion);
    json.at("fileVersion").get_to(facts.fileVersion);
    json.at("minCoreVersion").get_to(facts.minCoreVersion);
    json.at("onLoadName").get_to(facts.onLoadName);
    json.at("onUnloadName").get_to(facts.onUnloadName);
    json.at("onLoadExported").get_to(facts.onLoadExported);
    json.at("onUnloadExported").get_to(facts.onUnloadExported);
    json.at("onLoadSuggestion").get_to(facts.onLoadSuggestion);
    json.at("onUnloadSuggestion").get_to(facts.onUnloadSuggestion);
    // Runs the from_json above for each element, so a single service with a missing key makes the
    // whole report unreadable.
    json.at("services").get_to(facts.services);
    json.at("lifecycleError").get_to(facts.lifecycleError);
    // Unlike the other flags, this one starts as true, so a failed unload shows only if the probe
    // cleared it.
    json.at("unloaded").get_to(facts.unloaded);
    json.at("unloadError").get_to(facts.unloadError);
    json.at("staysMapped").get_to(facts.staysMapped);
}

}  // namespace navu::cli
