/*
 * Replays step by step, inside a probe, what a request for a service does, and records which
 * plugin files each registration pass loaded or failed to load. An observer on the plugin manager
 * feeds the pass currently set, while marks in the log cut out the messages of that pass. Passes
 * for the key's filters run until a registered plugin is competent; then the factory is asked, and
 * the plugin in use is described. The result travels as CBOR to the tool's process, where
 * resolveInProbe decodes it or words a failure.
 */
#include "tools/probe/ServiceResolution.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginV2.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/rules/CompetencePattern.h"
#include "plugin2/rules/RegistrationFilters.h"
#include "toolkit/PathFunctions.h"
#include "toolkit/SharedLib.h"
#include "tools/probe/FileOutcome.h"
#include "tools/probe/ProbeProcess.h"
#include "tools/probe/ReportDocument.h"
#include "tools/probe/ServiceTypeChoice.h"
#include "tools/probe/StartedLibrary.h"
#include "util/StringConversions.h"

namespace navu::cli {

namespace {

using navu::plugin2::PluginV2;
using navu::plugin2::RegexPluginServiceDescription;

// Threshold handed to textsSince for the messages of a pass and of the factory request; the full
// log is collected without it.
constexpr int kFailureLevel = 3;

// Takes down every plugin the manager registers, by its library's path.
class RegistrationWatch final : public navu::plugin2::IPlugin2Observer {
public:
    void pluginInstantiated(PluginV2* plugin) override {
        if (plugin == nullptr) {
            return;
        }
        const std::string path = plugin->getSharedLib() != nullptr ? plugin->getSharedLib()->getName() : "";
        records[plugin] = path;
        everRegistered.insert(path);
        if (pass != nullptr) {
            pass->registered.push_back(path);
        }
    }
    void pluginDestroyed(PluginV2* plugin, bool destroyed) override {
        // A notice without the flag leaves the plugin among the live ones. The path stays in
        // everRegistered either way, so a later pass does not count the file as tried again.
        if (destroyed) {
            records.erase(plugin);
        }
    }

    const std::map<PluginV2*, std::string>& live() const { return records; }
    bool wasRegistered(const std::string& path) const { return everRegistered.count(path) != 0; }
    void recordInto(ResolutionPass* current) { pass = current; }

private:
    std::map<PluginV2*, std::string> records;
    std::set<std::string> everRegistered;
    ResolutionPass* pass = nullptr;
};

// Looks only at plugins alive now; one matching description of the right type is enough, and no
// service is created for the answer.
bool anyCompetent(const RegistrationWatch& watch, navu::plugin2::iface::PluginServiceType type,
                  const std::string& key) {
    for (const auto& [plugin, path] : watch.live()) {
        for (const RegexPluginServiceDescription* description : plugin->getRegexPluginServiceDescriptions()) {
            if (description != nullptr && description->getType() == type && description->checkCompetence(key)) {
                return true;
            }
        }
    }
    return false;
}

// The files a pass with `filter` tries: those it selects that are neither
// registered nor dropped from the registry after failing before.
std::vector<std::string> triedBy(const std::string& filter, const std::vector<PluginFile>& files,
                                 const RegistrationWatch& watch, const std::set<std::string>& failedBefore) {
    // Must be computed before the pass runs: afterwards the files it registered would count as
    // registered and drop out of the list.
    std::vector<std::string> tried;
    const std::string lowerFilter = navu::util::toLower(filter);
    for (const PluginFile& file : files) {
        // Filter and bare file name are both lowered, so "commonData" is matched as "commondata"
        // and the directory plays no part. The registered and failed sets are asked with the full
        // path unchanged, so the library and the file list must spell paths alike.
        const std::string lowerName = navu::util::toLower(navu::tools::getOnlyFileNameOfFullFileName(file.path));
        if (navu::plugin2::rules::filterSelects(lowerFilter, lowerName) && !watch.wasRegistered(file.path) &&
            failedBefore.count(file.path) == 0) {
            tried.push_back(file.path);
        }
    }
    return tried;
}

// Notes the files a pass tried without registering them, and what the library reported.
void finishPass(ResolutionPass& pass, const std::vector<std::string>& tried, std::set<std::string>& failedBefore,
                const LibraryLogCapture& log, std::size_t start) {
    // A file that was tried but is not among the pass's registrations counts as failed. Adding it
    // to failedBefore keeps later passes from listing it again.
    for (const std::string& path : tried) {
        if (std::find(pass.registered.begin(), pass.registered.end(), path) == pass.registered.end()) {
            pass.failed.push_back(path);
            failedBefore.insert(path);
        }
    }
    pass.libraryMessages = log.textsSince(start, kFailureLevel);
}

// The description of the serving plugin that made the service: of its
// competent descriptions of the type, the one with the service's system
// check information, the smallest pattern first as the factory tries them.
const RegexPluginServiceDescription* servingDescription(const PluginV2& plugin,
                                                        navu::plugin2::iface::PluginServiceType type,
                                                        const std::string& key, const std::string& systemCheckInfo) {
    const RegexPluginServiceDescription* best = nullptr;
    for (const RegexPluginServiceDescription* description : plugin.getRegexPluginServiceDescriptions()) {
        if (description == nullptr || description->getType() != type || !description->checkCompetence(key)) {
            continue;
        }
        const bool sameInfo = description->getSystemCheckInfo() == systemCheckInfo;
        const bool bestSameInfo = best != nullptr && best->getSystemCheckInfo() == systemCheckInfo;
        // Matching system check information outweighs the pattern; the pattern decides only
        // between two that both match or both differ. If "A" differs and "B" matches, "B" wins
        // although "A" is smaller; if both match, "A" wins.
        if (best == nullptr || (sameInfo && !bestSameInfo) ||
            (sameInfo == bestSameInfo && description->getRegex() < best->getRegex())) {
            best = description;
        }
    }
    return best;
}

// Whether competence checks refuse `key` as no service key, as the service
// factory does before it runs any pass; asked without the message the
// factory logs when it refuses the key itself.
bool refusedAsServiceKey(const std::string& key) {
    // The pattern accepts any text, so a refusal can only come from the key itself. It is static,
    // so it is built once per process.
    static const navu::plugin2::rules::CompetencePattern kAnyKey(".*");
    return kAnyKey.check(key) == navu::plugin2::rules::CompetenceOutcome::keyRefused;
}

}  // namespace

Resolution resolveService(const std::string& directory, const std::vector<PluginFile>& files,
                          const ServiceTypeChoice& choice, const std::string& key, LibraryLogCapture& log) {
    Resolution resolution;
    const std::size_t logStart = log.mark();
    RegistrationWatch watch;
    std::set<std::string> failedBefore;
    // The pass must exist before the library starts, because the constructor of StartedLibrary
    // already runs the start-up registration and the watch writes into this entry.
    resolution.passes.push_back(ResolutionPass{"start-up", "commonData", {}, {}, {}});
    std::vector<std::string> tried = triedBy("commonData", files, watch, failedBefore);
    std::size_t passStart = log.mark();
    watch.recordInto(&resolution.passes.back());
    StartedLibrary library(directory, &watch);
    // The watch holds a pointer into the passes vector, which a later push_back may move, so it is
    // cleared before another pass is added.
    watch.recordInto(nullptr);
    finishPass(resolution.passes.back(), tried, failedBefore, log, passStart);
    resolution.keyRefused = refusedAsServiceKey(key);
    for (const std::string& filter : navu::plugin2::rules::registrationFilters(key)) {
        // Asked before each pass, so a plugin from the start-up pass that is already competent
        // means no request pass runs. A refused key leaves only the start-up pass here.
        if (resolution.keyRefused || anyCompetent(watch, choice.type(), key)) {
            break;
        }
        resolution.passes.push_back(ResolutionPass{"request", filter, {}, {}, {}});
        tried = triedBy(filter, files, watch, failedBefore);
        passStart = log.mark();
        watch.recordInto(&resolution.passes.back());
        library.manager().registerPlugins(filter);
        watch.recordInto(nullptr);
        finishPass(resolution.passes.back(), tried, failedBefore, log, passStart);
    }

    // Gathers whatever the factory registers on its own, however many passes it takes, as one
    // entry without a filter. It is kept only when something was registered, and lists no failed
    // files.
    ResolutionPass factoryPasses{"factory", "", {}, {}, {}};
    const std::size_t requestStart = log.mark();
    watch.recordInto(&factoryPasses);
    std::unique_ptr<navu::plugin2::iface::IRegexPluginService> service;
    try {
        // Owning the service here keeps it alive through the search below, which recognises the
        // serving plugin by its being in use. A null result leaves found false, and so does an
        // exception, whose text goes into thrown.
        service.reset(choice.create(key));
    } catch (const std::exception& error) {
        resolution.thrown = error.what();
    } catch (...) {
        resolution.thrown = "an exception that is not a std::exception";
    }
    watch.recordInto(nullptr);
    resolution.libraryMessages = log.textsSince(requestStart, kFailureLevel);
    if (!factoryPasses.registered.empty()) {
        resolution.passes.push_back(factoryPasses);
    }
    if (service) {
        resolution.found = true;
        resolution.available = service->isAvailable();
        resolution.systemCheckInfo = service->getSystemCheckInfo();
        for (const auto& [plugin, path] : watch.live()) {
            if (!plugin->isInUse()) {
                continue;
            }
            resolution.servingPath = path;
            resolution.productVersion = plugin->getProductVersion();
            resolution.fileVersion = plugin->getFileVersion();
            if (const RegexPluginServiceDescription* description =
                    servingDescription(*plugin, choice.type(), key, resolution.systemCheckInfo)) {
                resolution.pattern = description->getRegex();
            }
        }
    }
    // The manager belongs to the library's factory and outlives this function, while the watch is
    // a local, so it is unregistered before it goes.
    library.manager().removeObserver(&watch);
    // Reaches back to the mark taken before the start-up, so the caller can replay the messages of
    // all passes and the request.
    resolution.log = log.since(logStart);
    return resolution;
}

ProbedResolution resolveInProbe(const std::string& directory, const std::string& typeName, const std::string& key,
                                double limitSeconds, LibraryLogCapture& log) {
    // The argument order, directory, type and key, is the one the resolve work expects. Every end
    // other than a readable report fills failure; output is taken over in each case.
    const ProbeEnd end =
        runProbe(ProbeRequest{kResolveWork, {directory, typeName, key}}, probeLimit(limitSeconds), log);
    ProbedResolution probed;
    probed.output = end.output;
    if (end.kind == ProbeEnd::Kind::reported) {
        try {
            probed.resolution = resolutionOf(end.report);
            log.replay(probed.resolution.log);
        } catch (const std::exception& error) {
            probed.failure = std::string("the probe's report cannot be read: ") + error.what();
        }
    } else if (end.kind == ProbeEnd::Kind::timedOut) {
        probed.failure = "the request did not finish in " + describeSeconds(limitSeconds) +
                         " (\"navuplugin2 list\" tells which plugin file hangs)";
    } else {
        probed.failure =
            "a plugin ended the request (" + end.description + "; \"navuplugin2 list\" tells which plugin file fails)";
    }
    return probed;
}

std::vector<std::uint8_t> toReport(const Resolution& resolution) {
    return nlohmann::json::to_cbor(nlohmann::json(resolution));
}

// Conversion throws when a field is missing or has the wrong type, as reportDocument does for
// bytes it refuses; resolveInProbe catches both.
Resolution resolutionOf(const std::vector<std::uint8_t>& report) {
    return reportDocument(report).get<Resolution>();
}

}  // namespace navu::cli
