/*
 * Takes a plugin's announcements and writes them into a ProbeFacts, compiling each pattern on the
 * way to find out whether it is valid. The facts belong to the caller and are held by reference,
 * so they must outlive the recorder.
 */
#include "tools/doctor/AnnouncementRecorder.h"

#include <exception>

#include "plugin2/RegexPluginServiceDescription.h"

namespace navu::cli {

AnnouncementRecorder::AnnouncementRecorder(std::string fileName, ProbeFacts& facts)
    : fileName(std::move(fileName)), facts(facts) {}

navu::plugin2::iface::NavuPluginVersion AnnouncementRecorder::getVersion() const {
    return navu::plugin2::iface::NAVU_PLUGIN_VERSION_2;
}

std::string AnnouncementRecorder::toString() const {
    // The versions are those last passed to setVersion.
    return "Name: " + fileName + "\nProduktversion: " + facts.productVersion + "\nDateiversion: " + facts.fileVersion +
           "\n";
}

void AnnouncementRecorder::setVersion(const std::string& productVersion, const std::string& fileVersion,
                                      const std::string& minCoreVersion) {
    // Tells a plugin that set empty versions from one that set none.
    facts.versionSet = true;
    facts.productVersion = productVersion;
    facts.fileVersion = fileVersion;
    facts.minCoreVersion = minCoreVersion;
}

bool AnnouncementRecorder::addRegexPluginServiceDescription(navu::plugin2::iface::PluginServiceType type,
                                                            const std::string& serviceFactoryName,
                                                            const std::string& regex,
                                                            const std::string& systemCheckInfo) {
    AnnouncedService service;
    service.type = type;
    service.factoryName = serviceFactoryName;
    service.pattern = regex;
    service.systemCheckInfo = systemCheckInfo;
    // Reset on each call, so the flag speaks for the latest announcement only.
    lastFailed = false;
    try {
        // Built only for the exception its constructor may throw, then discarded.
        const navu::plugin2::RegexPluginServiceDescription compiled(type, serviceFactoryName, regex, systemCheckInfo);
    } catch (const std::exception& error) {
        service.patternError = error.what();
        lastFailed = true;
        // Recorded before the rethrow, so the facts keep the refused announcement with its error
        // while the caller still sees the exception.
        facts.services.push_back(service);
        throw;
    }
    facts.services.push_back(service);
    return true;
}

}  // namespace navu::cli
