/*
 * Turns the facts of one probe into findings and a verdict, all within the constructor. The
 * registration check comes first and decides whether the plugin counts as refused; the version
 * check can still refuse a plugin that initialised. The later checks only append findings, and a
 * last step lowers a usable plugin to faulty if one of them is an error. After construction the
 * object is only read.
 */
#include "tools/PluginDiagnosis.h"

#include <algorithm>

#include "plugin2/iface/PluginEntryPoints.h"
#include "plugin2/iface/PluginServiceType.h"
#include "tools/ServiceTypeChoice.h"
#include "tools/VersionRules.h"

namespace navu::tool {

namespace {

namespace iface = navu::plugin2::iface;

// Takes an int because the number comes unchecked from the plugin and may match no enumerator. A
// service type added to the interface has to be added here too, or its services are reported as
// errors.
bool namesServiceType(int type) {
    switch (type) {
    case iface::NAVU_SELECTLIST_SERVICE:
    case iface::NAVU_DOSNARDATAPROCESSING_SERVICE:
    case iface::NAVU_FINANZAMTSDATEN_SERVICE:
    case iface::PROCESSINGINFO_SERVICE:
    case iface::FEHLERTEXT_SERVICE:
    case iface::SCHEMA_RESOLVER_SERVICE:
        return true;
    default:
        return false;
    }
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string describeService(const AnnouncedService& service) {
    return serviceTypeName(static_cast<iface::PluginServiceType>(service.type)) + " " + inQuotes(service.pattern);
}

// Builds the end of a sentence that starts with the entry point's name: protocols 1 and 3 give
// "lists 1, 3".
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

}  // namespace

const char* resultName(PluginDiagnosis::Result result) {
    switch (result) {
    case PluginDiagnosis::Result::Usable:
        return "ok";
    case PluginDiagnosis::Result::Faulty:
        return "faulty";
    case PluginDiagnosis::Result::Refused:
        return "refused";
    }
    // Reached only for a value outside the enumeration, since each enumerator returns above.
    return "";
}

// The facts are moved into the member, so the body must use probeFacts and not the parameter.
PluginDiagnosis::PluginDiagnosis(const ScannedFile& file, ProbeFacts facts)
    : scannedFile(file), probeFacts(std::move(facts)) {
    const bool initialised = checkRegistration();
    if (initialised) {
        checkVersions();
    }
    // Without a run of the initialisation nothing was announced, so these checks have nothing to
    // judge. A run that failed is still examined, because what was announced before the failure
    // can explain it.
    if (probeFacts.outcome != ProbeFacts::Outcome::NotRun) {
        checkServices();
        checkLifecycleFunctions();
    }
    checkNameAndUnloading();
    // Only a usable verdict is changed, so a refused plugin stays refused however many errors it
    // has. Warnings alone leave the plugin usable.
    if (verdict == Result::Usable &&
        std::any_of(results.begin(), results.end(),
                    [](const Finding& finding) { return finding.severity == Finding::Severity::Error; })) {
        verdict = Result::Faulty;
    }
}

// Only records the finding; the verdict is set by the callers, so a new check that must refuse a
// plugin has to set it itself.
void PluginDiagnosis::error(const std::string& check, const std::string& message) {
    results.push_back(Finding{Finding::Severity::Error, scannedFile.relativePath, check, message});
}

void PluginDiagnosis::warning(const std::string& check, const std::string& message) {
    results.push_back(Finding{Finding::Severity::Warning, scannedFile.relativePath, check, message});
}

// The steps of the library's registration up to the end of the
// initialisation; true when the plugin initialised.
bool PluginDiagnosis::checkRegistration() {
    const ProbeFacts& facts = probeFacts;
    const std::string getTypes = inQuotes(iface::kGetTypesFunctionName);
    const std::string initialize = inQuotes(iface::kInitializeFunctionName);
    // Set before the chain so that each branch except success leaves the plugin refused. The
    // branches follow the order of the registration steps, and only the first failing one is
    // reported, since later facts mean nothing once an earlier step failed.
    verdict = Result::Refused;
    if (!facts.crash.empty()) {
        error("crash", "ended the process while it was loaded or initialised (" + facts.crash +
                           "): it would end the library's host process too");
    } else if (!facts.loaded) {
        error("load", "cannot be loaded: " + facts.loadError);
    } else if (!facts.exportsGetTypes) {
        error("entry-point", "does not export " + getTypes);
    } else if (!facts.getTypesError.empty()) {
        error("entry-point", getTypes + " threw: " + facts.getTypesError);
    } else if (std::find(facts.protocols.begin(), facts.protocols.end(), iface::NAVU_PLUGIN_VERSION_2) ==
               facts.protocols.end()) {
        error("protocol", "does not speak plugin protocol 2: " + getTypes + " " + listProtocols(facts.protocols));
    } else if (!facts.exportsInitialize) {
        error("entry-point", "does not export " + initialize);
    } else if (facts.outcome == ProbeFacts::Outcome::ReturnedFalse) {
        error("initialize", initialize + " returned false");
    } else if (facts.outcome == ProbeFacts::Outcome::ThrewNonStandard) {
        error("initialize", initialize + " threw an exception that is not a std::exception: the library does "
                                         "not catch it, so the host process ends");
    } else if (facts.outcome == ProbeFacts::Outcome::Threw && !facts.thrownByPattern) {
        error("initialize", initialize + " threw: " + facts.thrown);
    } else if (facts.outcome == ProbeFacts::Outcome::Succeeded) {
        verdict = Result::Usable;
        return true;
    }
    return false;
}

// Runs only after checkRegistration returned true, and therefore with no findings recorded yet.
void PluginDiagnosis::checkVersions() {
    if (!probeFacts.versionSet) {
        error("version", "never calls setVersion: the library refuses a plugin without versions");
    } else {
        for (const std::string& reason : VersionRules::check(probeFacts.productVersion, probeFacts.minCoreVersion)) {
            error("version", reason);
        }
    }
    // Because the list was empty on entry, a finding here can only be a version error. Calling
    // another check before this one would break that and refuse plugins for unrelated findings.
    if (!results.empty()) {
        verdict = Result::Refused;
    }
}

void PluginDiagnosis::checkServices() {
    for (const AnnouncedService& service : probeFacts.services) {
        if (!service.patternError.empty()) {
            // The exception ended the initialisation, so the pattern behind it belongs to the last
            // service announced. If the first and third of three patterns fail and the third one's
            // error escapes, the first is reported as not recorded and the third as the cause of
            // the refusal. Comparing addresses works because the loop variable refers to the
            // vector's own element.
            const bool leftInitialisation = probeFacts.thrownByPattern && &service == &probeFacts.services.back();
            error("pattern", "the pattern of " + describeService(service) + " does not compile (" +
                                 service.patternError +
                                 (leftInitialisation ? "); the error leaves " +
                                                           inQuotes(iface::kInitializeFunctionName) +
                                                           ", so the library refuses the plugin"
                                                     : "); the library does not record this service"));
            // A service that is not recorded is never looked up, so its type and factory need no
            // check.
            continue;
        }
        if (!namesServiceType(service.type)) {
            error("service-type", "announces a service of type " + std::to_string(service.type) + " " +
                                      inQuotes(service.pattern) +
                                      ", which names no service type: the library records it but never creates it");
        }
        if (!service.factoryExported) {
            error("factory-function", "names the service factory function " + inQuotes(service.factoryName) +
                                          " for " + describeService(service) + ", but does not export it");
        }
    }
    // Limited to a successful initialisation, since one that failed may have stopped before its
    // first announcement.
    if (probeFacts.outcome == ProbeFacts::Outcome::Succeeded && probeFacts.services.empty()) {
        warning("no-services", "announces no services");
    }
}

void PluginDiagnosis::checkLifecycleFunctions() {
    // An empty name means the plugin named no such function, which is allowed; the exported flag
    // matters only together with a name.
    if (!probeFacts.onLoadName.empty() && !probeFacts.onLoadExported) {
        error("on-load-function",
              "names " + inQuotes(probeFacts.onLoadName) + " as its on-load function, but does not export it");
    }
    if (!probeFacts.onUnloadName.empty() && !probeFacts.onUnloadExported) {
        error("on-unload-function",
              "names " + inQuotes(probeFacts.onUnloadName) + " as its on-unload function, but does not export it");
    }
}

void PluginDiagnosis::checkNameAndUnloading() {
    // staysLoaded is false for ordinary plugins as well, so the kind has to be tested first.
    if (scannedFile.name.kind() == PluginFileName::Kind::CommonData && !scannedFile.name.staysLoaded()) {
        warning("common-data-name", "is taken as the common-data plugin, but its library is unloaded after "
                                    "registration: only the exact name \"commonData.dll\" stays loaded");
    }
    // The flag starts as true and the probe changes it only after a successful load, so a plugin
    // that could not be loaded gets no second finding about unloading.
    if (!probeFacts.unloaded) {
        warning("unload", "cannot be unloaded: " + probeFacts.unloadError);
    } else if (probeFacts.staysMapped) {
        warning("unload", "stays in memory after it was unloaded: build it with -fno-gnu-unique "
                          "(navuplugin2_add_plugin does) and keep no thread-local objects alive");
    }
}

// Gives copies in the order of announcement. A faulty plugin still yields its services, including
// one whose factory function is not exported, because the library records those too.
std::vector<AnnouncedService> PluginDiagnosis::recordedServices() const {
    std::vector<AnnouncedService> services;
    if (verdict == Result::Refused) {
        return services;
    }
    for (const AnnouncedService& service : probeFacts.services) {
        if (service.patternError.empty()) {
            services.push_back(service);
        }
    }
    return services;
}

}  // namespace navu::tool
