#include "tools/doctor/DuplicateServiceKeys.h"

#include <algorithm>
#include <map>

#include "plugin2/rules/CompetencePattern.h"
#include "plugin2/rules/DuplicateServiceKey.h"
#include "toolkit/PathFunctions.h"
#include "tools/doctor/PluginProbe.h"
#include "tools/probe/ServiceResolution.h"
#include "tools/probe/ServiceTypeChoice.h"

namespace navu::cli {

namespace rules = navu::plugin2::rules;

namespace {

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// The keys a request for the duplicate may come with, each once: one sampled
// from the pattern, and each announcing file's name between "check" and
// ".dll", the keys whose filters select that file.
std::vector<std::string> requestKeys(const DuplicateServiceKey& duplicate) {
    std::vector<std::string> keys;
    const auto add = [&keys](const std::string& key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    };
    if (const std::optional<std::string> sampled = keyAcceptedBy(duplicate.pattern)) {
        add(*sampled);
    }
    try {
        const rules::CompetencePattern pattern(duplicate.pattern);
        for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
            const std::string name = navu::tools::getOnlyFileNameOfFullFileName(announcer.file);
            static const std::size_t kPrefix = std::string("check").size();
            static const std::size_t kSuffix = std::string(".dll").size();
            if (name.size() > kPrefix + kSuffix) {
                const std::string stem = name.substr(kPrefix, name.size() - kPrefix - kSuffix);
                if (pattern.check(stem) == rules::CompetenceOutcome::competent) {
                    add(stem);
                }
            }
        }
    } catch (const std::exception&) {
        // A recorded pattern compiles; one that does not accepts no key.
    }
    return keys;
}

// The filter of the pass that registered `path`.
std::string registeringFilter(const Resolution& resolution, const std::string& path) {
    for (const ResolutionPass& pass : resolution.passes) {
        if (std::find(pass.registered.begin(), pass.registered.end(), path) != pass.registered.end()) {
            return pass.filter;
        }
    }
    return {};
}

}  // namespace

std::vector<DuplicateServiceKey> findDuplicateServiceKeys(const std::vector<PluginDiagnosis>& plugins) {
    std::map<std::string, DuplicateServiceKey> keys;
    std::vector<std::string> order;
    for (const PluginDiagnosis& plugin : plugins) {
        for (const AnnouncedService& service : plugin.recordedServices()) {
            const std::string key =
                rules::serviceMapKey(static_cast<navu::plugin2::iface::PluginServiceType>(service.type),
                                     service.pattern);
            DuplicateServiceKey& entry = keys[key];
            entry.announcers.push_back({plugin.file().file, plugin.file().path, plugin.facts().productVersion});
            if (entry.announcers.size() == 1) {
                entry.key = key;
                entry.type = service.type;
                entry.pattern = service.pattern;
                order.push_back(key);
                continue;
            }
            if (rules::settleDuplicateKey(entry.announcers[entry.winner].productVersion,
                                          plugin.facts().productVersion) ==
                rules::DuplicateKeyOutcome::newReplacesRecorded) {
                entry.winner = entry.announcers.size() - 1;
            }
        }
    }
    std::vector<DuplicateServiceKey> duplicates;
    for (const std::string& key : order) {
        DuplicateServiceKey& entry = keys[key];
        if (entry.announcers.size() < 2) {
            continue;
        }
        // Of equal versions the later announcement never replaces the winner.
        bool equalToWinner = false;
        for (std::size_t index = 0; index < entry.announcers.size(); ++index) {
            if (index != entry.winner && rules::settleDuplicateKey(entry.announcers[entry.winner].productVersion,
                                                                   entry.announcers[index].productVersion) ==
                                             rules::DuplicateKeyOutcome::recordedWasFirst) {
                equalToWinner = true;
            }
        }
        entry.reason = equalToWinner ? "of equal product versions the one registered first stays (registration order "
                                       "can differ when a key's filters register another plugin first)"
                                     : "its product version is the highest";
        duplicates.push_back(entry);
    }
    return duplicates;
}

std::vector<Finding> settleByRequests(std::vector<DuplicateServiceKey>& duplicates, const std::string& directory,
                                      double limitSeconds, LibraryLogCapture& log) {
    std::vector<Finding> findings;
    const std::vector<std::string> typeNames = ServiceTypeChoice::names();
    for (DuplicateServiceKey& duplicate : duplicates) {
        const std::string typeName = serviceTypeName(duplicate.type);
        if (std::find(typeNames.begin(), typeNames.end(), typeName) == typeNames.end()) {
            continue;  // no request asks for a type that names none
        }
        const std::string& winner = duplicate.announcers[duplicate.winner].file;
        for (const std::string& key : requestKeys(duplicate)) {
            const ProbedResolution probed = resolveInProbe(directory, typeName, key, limitSeconds, log);
            DuplicateServiceKey::Request request{key, {}, {}, probed.failure};
            if (probed.resolution.found) {
                const std::string& path = probed.resolution.servingPath;
                for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
                    if (announcer.path == path) {
                        request.servedBy = announcer.file;
                    }
                }
                request.filter = registeringFilter(probed.resolution, path);
            }
            if (!request.servedBy.empty() && request.servedBy != winner) {
                findings.push_back(Finding{Finding::Severity::warning, request.servedBy, DoctorCheck::duplicateKey,
                                           "serves a request for " + inQuotes(key) + " in place of " + winner +
                                               ", which wins the key " + duplicate.key +
                                               " once every plugin is registered: the key's filter " +
                                               inQuotes(request.filter) + " registers " + request.servedBy +
                                               " first, and the host keeps the service it finds"});
            }
            duplicate.requests.push_back(std::move(request));
        }
    }
    return findings;
}

nlohmann::ordered_json toJson(const std::vector<DuplicateServiceKey>& duplicates) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DuplicateServiceKey& duplicate : duplicates) {
        nlohmann::ordered_json announcers = nlohmann::ordered_json::array();
        for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
            announcers.push_back({{"file", announcer.file}, {"productVersion", announcer.productVersion}});
        }
        nlohmann::ordered_json requests = nlohmann::ordered_json::array();
        for (const DuplicateServiceKey::Request& request : duplicate.requests) {
            const auto orNull = [](const std::string& text) {
                return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
            };
            requests.push_back({{"key", request.key},
                                {"servedBy", orNull(request.servedBy)},
                                {"filter", request.servedBy.empty() ? nlohmann::ordered_json()
                                                                    : nlohmann::ordered_json(request.filter)},
                                {"failure", orNull(request.failure)}});
        }
        list.push_back({{"key", duplicate.key},
                        {"announcedBy", announcers},
                        {"winner", duplicate.announcers[duplicate.winner].file},
                        {"reason", duplicate.reason},
                        {"requests", requests}});
    }
    return list;
}

}  // namespace navu::cli
