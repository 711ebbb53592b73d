/*
 * Turns the facts a probe gathered about one plugin into findings and a verdict, telling what the
 * library would do with it. The constructor runs all the checks: registration first, versions only
 * after a successful initialisation, services and lifecycle functions if the initialisation was
 * run at all, then name, unloading and output. The checks share probeFacts, results and verdict.
 * The verdict begins as refused, turns usable when the plugin initialises, falls back to refused
 * on a version error, and ends as faulty when a usable plugin has any other error.
 */
#include "tools/doctor/PluginDiagnosis.h"

#include <algorithm>
#include <optional>

#include "plugin2/iface/PluginEntryPoints.h"
#include "plugin2/rules/CompetencePattern.h"
#include "plugin2/rules/PluginFileNames.h"
#include "plugin2/rules/ServiceTypeName.h"
#include "plugin2/rules/VersionCheck.h"
#include "toolkit/PathFunctions.h"
#include "tools/doctor/PatternCheck.h"
#include "tools/doctor/PluginProbe.h"
#include "tools/probe/FileOutcome.h"
#include "tools/probe/ServiceTypeChoice.h"

namespace navu::cli {

namespace {

namespace iface = navu::plugin2::iface;

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string describeService(const AnnouncedService& service) {
    return serviceTypeName(service.type) + " " + inQuotes(service.pattern);
}

// Completes a sentence that begins with the name of the function asked: {1, 3} becomes "lists 1,
// 3".
std::string listProtocols(const std::vector<int>& protocols) {
    if (protocols.empty()) {
        return "lists no protocol";
    }
    std::string text = "lists ";
    for (std::size_t index = 0; index < protocols.size(); ++index) {
        text += (index == 0 ? "" : ", ") + std::to_string(protocols[index]);
    }
    return text;
}

// Reads the components 0 to 3, so the version must hold four of them.
std::string dotted(const navu::util::NavuVersion& version) {
    std::string text;
    for (std::size_t index = 0; index < 4; ++index) {
        text += (index == 0 ? "" : ".") + std::to_string(version.getComponents()[index]);
    }
    return text;
}

// Brings its own leading blank, so callers append it directly; without a suggestion nothing is
// added.
std::string didYouMean(const std::string& suggestion) {
    return suggestion.empty() ? std::string() : " (did you mean " + inQuotes(suggestion) + "?)";
}

}  // namespace

const char* resultName(PluginDiagnosis::Result result) {
    switch (result) {
        case PluginDiagnosis::Result::usable:
            return "ok";
        case PluginDiagnosis::Result::faulty:
            return "faulty";
        case PluginDiagnosis::Result::refused:
            return "refused";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so that a
    // compiler can warn of an enumerator left out.
    return "";
}

PluginDiagnosis::PluginDiagnosis(PluginFile file, ProbeFacts facts, double limitSeconds)
    : pluginFile(std::move(file)), probeFacts(std::move(facts)) {
    // From here on only the members may be read: `file` and `facts` were moved from.
    const bool initialised = checkRegistration(limitSeconds);
    // After a failed initialisation a missing setVersion call would prove nothing, as it may stand
    // behind the point of failure.
    if (initialised) {
        checkVersions();
    }
    // Services announced before an initialisation failed are judged as well, so a refused plugin
    // can get findings on them too.
    if (probeFacts.outcome != ProbeFacts::Outcome::notRun) {
        checkServices();
        checkLifecycleFunctions();
    }
    checkNameAndUnloading();
    if (!probeFacts.output.empty()) {
        add(Finding::Severity::warning, DoctorCheck::output,
            "writes to standard output or standard error while it is loaded or initialised: it would write into "
            "the host process's own output");
    }
    // Has to stay the last step, since it looks at the errors of all checks. A plugin that
    // initialises but names a factory function it does not export becomes faulty; warnings alone
    // leave it usable, and refused is never softened.
    if (verdict == Result::usable && std::any_of(results.begin(), results.end(), [](const Finding& finding) {
            return finding.severity == Finding::Severity::error;
        })) {
        verdict = Result::faulty;
    }
}

void PluginDiagnosis::add(Finding::Severity severity, DoctorCheck check, const std::string& message) {
    results.push_back(Finding{severity, pluginFile.file, check, message});
}

// The steps of the library's registration up to the end of the
// initialisation; true when the plugin initialised.
bool PluginDiagnosis::checkRegistration(double limitSeconds) {
    const ProbeFacts& facts = probeFacts;
    const std::string getTypes = inQuotes(iface::kGetTypesFunctionName);
    const std::string initialize = inQuotes(iface::kInitializeFunctionName);
    // Shortens the chain below, in which each finding is an error and the first failing step is
    // the only one reported.
    const auto error = [this](DoctorCheck check, const std::string& message) {
        add(Finding::Severity::error, check, message);
    };
    // Set before the chain, so that each way out but the successful one leaves the plugin refused,
    // even the one that adds no finding.
    verdict = Result::refused;
    if (facts.timedOut) {
        // Time limit and crash come before the question whether the plugin was loaded: after a run
        // cut short, the later facts would blame the wrong step.
        error(DoctorCheck::timeLimit, "did not finish initialising in " + describeSeconds(limitSeconds) +
                                          ": it would hold up the library's host process");
    } else if (!facts.crash.empty()) {
        error(DoctorCheck::crash, "ended the process while it was loaded or initialised (" + facts.crash +
                                      "): it would end the library's host process too");
    } else if (!facts.loaded) {
        error(DoctorCheck::load, "cannot be loaded: " + facts.loadError);
    } else if (!facts.exportsGetTypes) {
        error(DoctorCheck::entryPoint, "does not export " + getTypes);
    } else if (!facts.getTypesError.empty()) {
        error(DoctorCheck::entryPoint, getTypes + " threw: " + facts.getTypesError);
    } else if (std::find(facts.protocols.begin(), facts.protocols.end(), iface::NAVU_PLUGIN_VERSION_2) ==
               facts.protocols.end()) {
        // Other protocols in the list do no harm as long as protocol 2 is among them; an empty
        // list ends here as well.
        error(DoctorCheck::protocol,
              "does not speak plugin protocol 2: " + getTypes + " " + listProtocols(facts.protocols));
    } else if (!facts.exportsInitialize) {
        error(DoctorCheck::entryPoint, "does not export " + initialize);
    } else if (facts.outcome == ProbeFacts::Outcome::returnedFalse) {
        error(DoctorCheck::initialize, initialize + " returned false");
    } else if (facts.outcome == ProbeFacts::Outcome::threwNonStandard) {
        error(DoctorCheck::initialize, initialize +
                                           " threw an exception that is not a std::exception: the library does "
                                           "not catch it, so the host process ends");
    } else if (facts.outcome == ProbeFacts::Outcome::threw && !facts.thrownByPattern) {
        // An exception from a pattern that does not compile is left out here: no branch fits then,
        // the verdict stays refused, and checkServices reports the pattern itself.
        error(DoctorCheck::initialize, initialize + " threw: " + facts.thrown);
    } else if (facts.outcome == ProbeFacts::Outcome::succeeded) {
        verdict = Result::usable;
        return true;
    }
    return false;
}

void PluginDiagnosis::checkVersions() {
    // Each finding added below is an error for which the library refuses the plugin, so a grown
    // list is all that the last step has to look for.
    const std::size_t before = results.size();
    // Without a call there are no version texts to check, and the comparison is skipped.
    if (!probeFacts.versionSet) {
        add(Finding::Severity::error, DoctorCheck::version,
            "never calls setVersion: the library refuses a plugin without versions");
    } else {
        static const char* const kValidRule = "a version needs four numbers";
        const navu::plugin2::rules::VersionCheck check =
            navu::plugin2::rules::checkPluginVersions(probeFacts.productVersion, probeFacts.minCoreVersion);
        // The four results are asked one by one and not as alternatives, so a plugin with two
        // invalid versions gets both findings in one run.
        if (check.pluginVersionInvalid) {
            add(Finding::Severity::error, DoctorCheck::version,
                "product version " + inQuotes(probeFacts.productVersion) + " is not valid: " + kValidRule);
        }
        if (check.requiredCoreVersionInvalid) {
            add(Finding::Severity::error, DoctorCheck::version,
                "minimum core version " + inQuotes(probeFacts.minCoreVersion) + " is not valid: " + kValidRule);
        }
        if (check.coreTooOld) {
            add(Finding::Severity::error, DoctorCheck::version,
                "needs core version " + dotted(check.requiredCoreVersion) + " or newer, but the core is " +
                    dotted(check.coreVersion));
        }
        if (check.pluginTooOld) {
            add(Finding::Severity::error, DoctorCheck::version,
                "product version " + dotted(check.pluginVersion) + " is older than " + dotted(check.minPluginVersion) +
                    ", the oldest plugin version the core accepts");
        }
    }
    // Refused and not merely faulty: the plugin initialised, but the library turns it away all the
    // same. This takes back the usable verdict of checkRegistration, so it must run after it.
    if (results.size() != before) {
        verdict = Result::refused;
    }
}

void PluginDiagnosis::checkServices() {
    // Must go by reference, because the address of `service` is compared with that of the last
    // element below.
    for (const AnnouncedService& service : probeFacts.services) {
        if (!service.patternError.empty()) {
            // The initialisation ended at the pattern whose error left it, so only the last
            // announced service can be the cause. Earlier services with a pattern error did not
            // stop it; the library merely lacks them.
            const bool leftInitialisation = probeFacts.thrownByPattern && &service == &probeFacts.services.back();
            add(Finding::Severity::error, DoctorCheck::pattern,
                "the pattern of " + describeService(service) + " does not compile (" + service.patternError +
                    (leftInitialisation ? "); the error leaves " + inQuotes(iface::kInitializeFunctionName) +
                                              ", so the library refuses the plugin"
                                        : "); the library does not record this service"));
            // With no usable pattern there is no recorded service, so its type and factory
            // function are not looked at.
            continue;
        }
        // No `continue` follows this finding: type and factory function are still checked, so one
        // run can show several faults of a service.
        if (const std::optional<std::string> key = keyThatExhaustsTheCheck(service.pattern)) {
            const std::string beginning = literalBeginning(service.pattern);
            // Rebuilds the key in words, as its long run would swamp the message. With the
            // beginning "ab" the key has 203 characters: 203 - 2 - 1 = 200 repetitions, the
            // repeated character at index 2 and the refused one at the end.
            add(Finding::Severity::error, DoctorCheck::pattern,
                "the pattern of " + describeService(service) +
                    " backtracks without bound: the library gives up on a key such as " + inQuotes(beginning) +
                    " followed by " + std::to_string(key->size() - beginning.size() - 1) + " times " +
                    inQuotes(std::string(1, (*key)[beginning.size()])) + " and " +
                    inQuotes(std::string(1, key->back())) + ", and from then on never creates this service");
        }
        // Kept for the switch below, where it explains why no key was found.
        const bool dead = acceptsOnlyRefusedKeys(service.pattern);
        if (dead) {
            add(Finding::Severity::warning, DoctorCheck::deadPattern,
                "the pattern of " + describeService(service) + " accepts only keys of at least " +
                    std::to_string(shortestAcceptedKey(service.pattern)) +
                    " characters, but the library refuses "
                    "every key longer than " +
                    std::to_string(navu::plugin2::rules::kMaxServiceKeyLength) + ": it never creates this service");
        }
        // The message gives the bare number, as there is no type name to print for it.
        if (!navu::plugin2::rules::namesServiceType(service.type)) {
            add(Finding::Severity::error, DoctorCheck::serviceType,
                "announces a service of type " + std::to_string(service.type) + " " + inQuotes(service.pattern) +
                    ", which names no service type: the library records it but never creates it");
        }
        if (!service.factoryExported) {
            add(Finding::Severity::error, DoctorCheck::factoryFunction,
                "names the service factory function " + inQuotes(service.factoryName) + " for " +
                    describeService(service) + ", but does not export it" + didYouMean(service.factorySuggestion));
            // A function that is not exported has no call whose result could be judged.
            continue;
        }
        switch (service.call) {
            case AnnouncedService::Call::null:
                add(Finding::Severity::error, DoctorCheck::factoryResult,
                    "the service factory function " + inQuotes(service.factoryName) + " returned null for the key " +
                        inQuotes(service.callKey) + ": the library creates no service for it");
                break;
            case AnnouncedService::Call::threw:
                add(Finding::Severity::error, DoctorCheck::factoryResult,
                    "the service factory function " + inQuotes(service.factoryName) + " threw for the key " +
                        inQuotes(service.callKey) + ": " + service.callError);
                break;
            case AnnouncedService::Call::noKey:
                if (dead) {
                    break;  // no key can be found, as the warning above says
                }
                // Only an information: that the search found no key says nothing against the
                // plugin, and the verdict must not turn faulty for it.
                add(Finding::Severity::information, DoctorCheck::factoryResult,
                    "the service factory function " + inQuotes(service.factoryName) +
                        " was not called: no key was found that the pattern " + inQuotes(service.pattern) + " accepts");
                break;
            case AnnouncedService::Call::object:
                // A service was made, so the factory function itself is in order; what remains is
                // whether deleting the service gave back everything it was handed.
                if (service.keepsUse) {
                    add(Finding::Severity::warning, DoctorCheck::serviceUse,
                        "the service that " + inQuotes(service.factoryName) + " made for the key " +
                            inQuotes(service.callKey) +
                            " does not delete the regex service it was given when it is deleted: the plugin stays "
                            "in use, so the host never unloads its library (rule \"delete every service\": a "
                            "service owns its regex service and deletes it in its destructor)");
                }
                break;
            // No call, no finding: nothing is known about the function's result.
            case AnnouncedService::Call::notCalled:
                break;
        }
    }
    // Asked only after a success, since an empty list after a failure may just mean that no
    // announcement was reached.
    if (probeFacts.outcome == ProbeFacts::Outcome::succeeded && probeFacts.services.empty()) {
        add(Finding::Severity::warning, DoctorCheck::noServices, "announces no services");
    }
}

void PluginDiagnosis::checkLifecycleFunctions() {
    // Both functions are optional: an empty name means that the plugin named none, and only a name
    // without an export is an error.
    if (!probeFacts.onLoadName.empty() && !probeFacts.onLoadExported) {
        add(Finding::Severity::error, DoctorCheck::onLoadFunction,
            "names " + inQuotes(probeFacts.onLoadName) + " as its on-load function, but does not export it" +
                didYouMean(probeFacts.onLoadSuggestion));
    }
    if (!probeFacts.onUnloadName.empty() && !probeFacts.onUnloadExported) {
        add(Finding::Severity::error, DoctorCheck::onUnloadFunction,
            "names " + inQuotes(probeFacts.onUnloadName) + " as its on-unload function, but does not export it" +
                didYouMean(probeFacts.onUnloadSuggestion));
    }
    // Independent of the two checks above, so it can add a further finding for the same plugin.
    if (!probeFacts.lifecycleError.empty()) {
        add(Finding::Severity::error, DoctorCheck::lifecycleFunction, probeFacts.lifecycleError);
    }
}

void PluginDiagnosis::checkNameAndUnloading() {
    // Taken from the path, because the rules judge the bare name, while `pluginFile.file` is
    // relative to the checked directory and may hold folders.
    const std::string name = navu::tools::getOnlyFileNameOfFullFileName(pluginFile.path);
    // The two rules differ in strictness: a name can count as common data by its kind and still
    // not be the exact one that keeps the library loaded.
    if (navu::plugin2::rules::pluginFileKind(name) == navu::plugin2::rules::PluginFileKind::commonData &&
        !navu::plugin2::rules::staysLoadedAfterRegistration(name)) {
        add(Finding::Severity::warning, DoctorCheck::commonDataName,
            "is taken as the common-data plugin, but its library is unloaded after registration: only the exact "
            "name \"commonData.dll\" stays loaded");
    }
    // At most one finding comes out of this chain. A failed unloading goes first, as staying in
    // memory is then no surprise; the thread-exit import goes before the general case because it
    // names a concrete cause.
    if (!probeFacts.unloaded) {
        add(Finding::Severity::warning, DoctorCheck::unload, "cannot be unloaded: " + probeFacts.unloadError);
    } else if (probeFacts.registersThreadExit) {
        add(Finding::Severity::warning, DoctorCheck::unload,
            "registers destructors for thread exit (it imports \"__cxa_thread_atexit\"): a thread_local object "
            "with a destructor keeps its library in memory after it is unloaded while a thread that used it lives "
            "(rule \"keep no static objects alive beyond the library\")");
    } else if (probeFacts.staysMapped) {
        add(Finding::Severity::warning, DoctorCheck::unload,
            "stays in memory after it was unloaded: build it with -fno-gnu-unique (navuplugin2_add_plugin does) and "
            "keep no thread-local objects alive");
    }
}

// The services the library would have on record, as copies in the order of announcement. A refused
// plugin has none, whatever it announced. A faulty one keeps those whose pattern compiles, even if
// their type is unknown or their factory function is not exported.
std::vector<AnnouncedService> PluginDiagnosis::recordedServices() const {
    std::vector<AnnouncedService> services;
    if (verdict == Result::refused) {
        return services;
    }
    for (const AnnouncedService& service : probeFacts.services) {
        if (service.patternError.empty()) {
            services.push_back(service);
        }
    }
    return services;
}

}  // namespace navu::cli
