#include "tools/ResolveCommand.h"

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <CLI/CLI.hpp>

#include "plugin2/PluginManager.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "tools/DataStringTree.h"
#include "tools/Inventory.h"
#include "tools/JsonOutput.h"
#include "tools/LibraryLogCapture.h"
#include "tools/LibrarySession.h"
#include "tools/RegistrationPasses.h"
#include "tools/ServiceTypeChoice.h"
#include "tools/Table.h"
#include "tools/VersionNumber.h"

namespace navu::tool {

namespace {

using navu::plugin2::PluginManager;
namespace iface = navu::plugin2::iface;

constexpr int kFailureLevel = 3;

// What the request produced.
struct Resolution {
    std::vector<RegistrationPass> startPasses;
    std::vector<RegistrationPass> requestPasses;
    bool found = false;
    bool available = false;
    // The plugins in use while the service existed: the one that made it.
    std::vector<PluginManager::PluginVersion> servingPlugins;
    std::optional<InventoryService> description;
    std::size_t competentDescriptions = 0;
    // Competent descriptions of the type besides the one that served, with
    // what became of them.
    std::vector<std::pair<InventoryService, std::string>> otherCompetent;
    std::vector<std::pair<std::string, std::string>> systemCheck;
    // Failures the library logged during the request, and one the service
    // factory function threw.
    std::vector<std::string> libraryMessages;
    std::string thrown;
};

bool isCompetent(const ServiceTypeChoice& choice, const std::string& pattern, const std::string& key) {
    try {
        return navu::plugin2::RegexPluginServiceDescription(choice.type(), "", pattern, "").checkCompetence(key);
    } catch (const std::exception&) {
        return false;
    }
}

// The system check text the way the inventory reports it: entries by key in
// byte order, a later entry of a key replacing an earlier one, values joined by ",".
std::vector<std::pair<std::string, std::string>> reportedSystemCheck(const std::string& text) {
    std::map<std::string, std::string> entries;
    for (const auto& [key, values] : readKeyedEntries(text)) {
        if (key.empty()) {
            continue;
        }
        std::string joined;
        for (const std::string& value : values) {
            joined += (joined.empty() ? "" : ",") + value;
        }
        entries[key] = joined;
    }
    return {entries.begin(), entries.end()};
}

std::string productVersionOf(PluginManager& manager, const std::string& plugin) {
    for (const auto& version : manager.getVersions(PluginManager::REGISTERED_PLUGINS)) {
        if (version.name == plugin) {
            return version.productVersion;
        }
    }
    return std::string();
}

// The description that served the key: among the serving plugin's competent
// descriptions of the type, the one with the service's system check
// information; of several alike, the one the factory tries first (the
// smallest pattern).
void findDescription(Resolution& resolution, PluginManager& manager, const ServiceTypeChoice& choice,
                     const std::string& key) {
    if (resolution.servingPlugins.size() != 1) {
        return;
    }
    const std::string& plugin = resolution.servingPlugins.front().name;
    const Inventory inventory = Inventory::fromDataString(manager.getInfos(PluginManager::REGISTERED_PLUGINS));
    std::vector<InventoryService> competent;
    for (const InventoryService& service : inventory.services()) {
        if (service.type == choice.typeName() && isCompetent(choice, service.pattern, key)) {
            competent.push_back(service);
        }
    }
    std::optional<std::size_t> best;
    for (std::size_t index = 0; index < competent.size(); ++index) {
        const InventoryService& service = competent[index];
        if (service.plugin != plugin) {
            continue;
        }
        ++resolution.competentDescriptions;
        const bool sameInfo = service.systemCheck == resolution.systemCheck;
        const bool bestSameInfo = best && competent[*best].systemCheck == resolution.systemCheck;
        if (!best || (sameInfo && !bestSameInfo) ||
            (sameInfo == bestSameInfo && service.pattern < competent[*best].pattern)) {
            best = index;
        }
    }
    if (!best) {
        return;
    }
    resolution.description = competent[*best];
    const std::string& servedPattern = competent[*best].pattern;
    for (std::size_t index = 0; index < competent.size(); ++index) {
        if (index == *best) {
            continue;
        }
        const InventoryService& other = competent[index];
        std::string fate;
        if (other.pattern == servedPattern) {
            const std::string version = productVersionOf(manager, other.plugin);
            fate = VersionNumber(version).compare(VersionNumber(resolution.servingPlugins.front().productVersion)) < 0
                       ? "same service key, lower product version " + version + ": not recorded"
                       : "same service key, same product version, registered later: not recorded";
        } else if (other.pattern < servedPattern) {
            fate = "tried first in key order, but yielded no service";
        } else {
            fate = "not tried: it comes after the served one in key order";
        }
        resolution.otherCompetent.emplace_back(other, fate);
    }
}

Resolution resolve(LibrarySession& session, LibraryLogCapture& log, const ServiceTypeChoice& choice,
                   const std::string& key) {
    Resolution resolution;
    const std::size_t requestStart = log.mark();
    std::unique_ptr<iface::IRegexPluginService> service;
    try {
        service.reset(choice.create(key));
    } catch (const std::exception& error) {
        resolution.thrown = error.what();
    } catch (...) {
        resolution.thrown = "an exception that is not a std::exception";
    }
    const std::size_t requestEnd = log.mark();
    resolution.startPasses = readRegistrationPasses(log.messages(), session.startMark(), requestStart);
    resolution.requestPasses = readRegistrationPasses(log.messages(), requestStart, requestEnd);
    for (std::size_t index = requestStart; index < requestEnd; ++index) {
        const LibraryLogMessage& message = log.messages()[index];
        if (message.level >= kFailureLevel) {
            resolution.libraryMessages.push_back(message.text);
        }
    }
    if (service) {
        resolution.found = true;
        resolution.available = service->isAvailable();
        resolution.systemCheck = reportedSystemCheck(service->getSystemCheckInfo());
        resolution.servingPlugins = session.manager().getVersions(PluginManager::PLUGINS_IN_USE);
        findDescription(resolution, session.manager(), choice, key);
    }
    return resolution;
}

std::string joinEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text;
    for (const auto& [entryKey, value] : entries) {
        text += (text.empty() ? "" : "; ") + entryKey + ": " + value;
    }
    return text.empty() ? "none" : text;
}

std::string describePlugins(const std::vector<PluginManager::PluginVersion>& plugins) {
    std::string text;
    for (const auto& plugin : plugins) {
        text += (text.empty() ? "" : ", ") + plugin.name;
    }
    return text;
}

void printPasses(std::ostream& out, const Resolution& resolution) {
    out << "Registration passes:\n";
    Table table({"When", "Filter", "Result"});
    for (const RegistrationPass& pass : resolution.startPasses) {
        table.addRow({"start-up", pass.describeFilter(), pass.describeResult()});
    }
    for (const RegistrationPass& pass : resolution.requestPasses) {
        table.addRow({"request", pass.describeFilter(), pass.describeResult()});
    }
    table.print(out, "  ");
    if (resolution.requestPasses.empty()) {
        out << "  The request needed no pass: a competent service was recorded already.\n";
    }
    for (const RegistrationPass& pass : resolution.requestPasses) {
        for (const FailedRegistration& failure : pass.failed) {
            out << "  " << failure.library << ": " << failure.reason << '\n';
        }
    }
}

void printFound(std::ostream& out, const Resolution& resolution) {
    out << "Service found.\n";
    Table table({"", ""});
    if (resolution.servingPlugins.size() == 1) {
        const auto& plugin = resolution.servingPlugins.front();
        table.addRow({"Plugin:", plugin.name + ", product version " + plugin.productVersion +
                                     " (the plugin in use while the service exists)"});
    } else if (resolution.servingPlugins.empty()) {
        table.addRow({"Plugin:", "unknown: no plugin is in use, so the service does not hold the "
                                 "regex service it was created with"});
    } else {
        table.addRow({"Plugin:", "one of " + describePlugins(resolution.servingPlugins) + " (all in use)"});
    }
    if (resolution.description) {
        std::string pattern = resolution.description->pattern;
        if (resolution.competentDescriptions > 1) {
            pattern += " (the first in key order of " + std::to_string(resolution.competentDescriptions) +
                       " competent descriptions of the plugin)";
        }
        table.addRow({"Competence pattern:", pattern});
    }
    for (std::size_t index = 0; index < resolution.otherCompetent.size(); ++index) {
        const auto& [other, fate] = resolution.otherCompetent[index];
        table.addRow({index == 0 ? "Also competent:" : "", other.plugin + " " + other.pattern + " (" + fate + ")"});
    }
    table.addRow({"System check:", joinEntries(resolution.systemCheck)});
    table.addRow({"Available:", resolution.available ? "yes" : "no"});
    table.printRows(out, "  ");
}

void printNotFound(std::ostream& out, const Resolution& resolution, const ServiceTypeChoice& choice,
                   const std::string& key) {
    if (!resolution.thrown.empty()) {
        out << "No service: the plugin's service factory function threw: " << resolution.thrown << '\n';
    } else if (resolution.libraryMessages.empty()) {
        out << "No service found: no registered plugin announces a " << choice.typeName()
            << " whose competence pattern matches the whole key \"" << key << "\".\n";
    } else {
        out << "No service was created.\n";
    }
    if (!resolution.libraryMessages.empty()) {
        out << "The library reported:\n";
        for (const std::string& message : resolution.libraryMessages) {
            out << "  " << message << '\n';
        }
    }
}

nlohmann::ordered_json toJson(const Resolution& resolution, const ServiceTypeChoice& choice, const std::string& key) {
    nlohmann::ordered_json passes = nlohmann::ordered_json::array();
    for (const RegistrationPass& pass : resolution.startPasses) {
        nlohmann::ordered_json entry = {{"phase", "start-up"}};
        entry.update(pass.toJson());
        passes.push_back(entry);
    }
    for (const RegistrationPass& pass : resolution.requestPasses) {
        nlohmann::ordered_json entry = {{"phase", "request"}};
        entry.update(pass.toJson());
        passes.push_back(entry);
    }
    nlohmann::ordered_json document = {{"key", key},
                                       {"type", choice.name()},
                                       {"serviceType", choice.typeName()},
                                       {"passes", passes},
                                       {"found", resolution.found}};
    if (resolution.found) {
        nlohmann::ordered_json plugins = nlohmann::ordered_json::array();
        for (const auto& plugin : resolution.servingPlugins) {
            plugins.push_back({{"name", plugin.name},
                               {"productVersion", plugin.productVersion},
                               {"fileVersion", plugin.fileVersion}});
        }
        document["pluginsInUse"] = plugins;
        document["pattern"] = resolution.description ? nlohmann::ordered_json(resolution.description->pattern)
                                                     : nlohmann::ordered_json();
        document["systemCheck"] = systemCheckJson(resolution.systemCheck);
        nlohmann::ordered_json others = nlohmann::ordered_json::array();
        for (const auto& [other, fate] : resolution.otherCompetent) {
            others.push_back({{"plugin", other.plugin}, {"pattern", other.pattern}, {"outcome", fate}});
        }
        document["alsoCompetent"] = others;
        document["available"] = resolution.available;
    }
    document["libraryMessages"] = resolution.libraryMessages;
    if (!resolution.thrown.empty()) {
        document["thrown"] = resolution.thrown;
    }
    return document;
}

}  // namespace

ResolveCommand::ResolveCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("resolve", "Ask the service factory for a service of one type for a key, "
                                               "and tell which plugin served it")) {
    subcommand->add_option("--type", typeName, "The service type")
        ->required()
        ->check(CLI::IsMember(ServiceTypeChoice::names()));
    subcommand->add_option("key", key, "The service key, such as ESt_2025_Anlage")->required();
    subcommand->add_flag("--json", json, "Write the result as JSON");
}

int ResolveCommand::run(std::ostream& out, LibraryLogCapture& log) {
    const ServiceTypeChoice choice = ServiceTypeChoice::fromName(typeName);
    LibrarySession session(common, log);
    const Resolution resolution = resolve(session, log, choice, key);
    if (json) {
        printJson(out, toJson(resolution, choice, key));
    } else {
        out << "Resolving \"" << key << "\" as " << choice.name() << " (" << choice.typeName() << ")\n";
        out << "Search path: " << session.searchPath() << "\n\n";
        printPasses(out, resolution);
        out << '\n';
        if (resolution.found) {
            printFound(out, resolution);
        } else {
            printNotFound(out, resolution, choice, key);
        }
    }
    return resolution.found ? 0 : 1;
}

}  // namespace navu::tool
