/*
 * Implements the "resolve" subcommand, which asks for one service and reports how the request
 * went. CLI11 fills the members while parsing; run() then turns the type name into a choice, opens
 * a library session and lets resolveService() gather everything into one Resolution. The functions
 * before it only read that Resolution and present it, either as a JSON document or as text with
 * the passes first and the outcome after them. The exit status follows from whether a service was
 * found, whichever form is written.
 */
#include "tools/ResolveCommand.h"

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/JsonOutput.h"
#include "tools/LibrarySession.h"
#include "tools/ServiceResolution.h"
#include "tools/ServiceTypeChoice.h"
#include "tools/Table.h"

namespace navu::tool {

namespace {

using navu::plugin2::PluginManager;
// Two entries give "a: 1; b: 2". The separator depends on the text being non-empty, which holds
// after the first entry because each one adds at least ": ".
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

// Start-up passes are listed before those of the request, which is the order they ran in.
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
    // Reasons are spelled out for the request's passes alone; a start-up failure shows just its
    // file name in the table's result column.
    for (const RegistrationPass& pass : resolution.requestPasses) {
        for (const FailedRegistration& failure : pass.failed) {
            out << "  " << failure.library << ": " << failure.reason << '\n';
        }
    }
}

void printFound(std::ostream& out, const Resolution& resolution) {
    out << "Service found.\n";
    Table table({"", ""});
    // Exactly one plugin in use identifies the one that served. With none or several the row says
    // so instead of picking one, and findDescription() then leaves the description unset, so the
    // pattern row is missing as well.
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
        // The count covers the serving plugin's own competent descriptions; those of other plugins
        // appear in the rows below.
        if (resolution.competentDescriptions > 1) {
            pattern += " (the first in key order of " + std::to_string(resolution.competentDescriptions) +
                       " competent descriptions of the plugin)";
        }
        table.addRow({"Competence pattern:", pattern});
    }
    for (std::size_t index = 0; index < resolution.otherCompetent.size(); ++index) {
        const auto& [other, fate] = resolution.otherCompetent[index];
        // The label stands in the first row only, so that the following rows read as a
        // continuation of the same list.
        table.addRow({index == 0 ? "Also competent:" : "", other.plugin + " " + other.pattern + " (" + fate + ")"});
    }
    table.addRow({"System check:", joinEntries(resolution.systemCheck)});
    table.addRow({"Available:", resolution.available ? "yes" : "no"});
    table.printRows(out, "  ");
}

void printNotFound(std::ostream& out, const Resolution& resolution, const ServiceTypeChoice& choice,
                   const std::string& key) {
    // The exception is checked first because it explains the missing service most directly. The
    // sentence about no matching pattern is used only when nothing was thrown and no failure was
    // logged, since otherwise another cause is likely. Logged failures are printed below in either
    // case.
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

// The keys from "pluginsInUse" to "available" are present only when a service was found, and
// "thrown" only when the factory threw. "libraryMessages" is always written, as an empty array if
// need be, so readers of the output must test for the former but not for the latter.
nlohmann::ordered_json toJson(const Resolution& resolution, const ServiceTypeChoice& choice, const std::string& key) {
    nlohmann::ordered_json passes = nlohmann::ordered_json::array();
    for (const RegistrationPass& pass : resolution.startPasses) {
        nlohmann::ordered_json entry = {{"phase", "start-up"}};
        // Setting "phase" first and merging afterwards keeps it in front, because ordered_json
        // preserves insertion order.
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
        // A found service may have no identified description; the default-constructed value then
        // writes null. Both branches are JSON values because the conditional needs one common
        // type.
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

// The options are bound to the members by reference, so this object must stay alive and in place
// until parsing is done. The referenced common options must outlive it too, as run() reads them
// later.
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
    // Done before the session is opened, so an unknown name fails without touching the library.
    const ServiceTypeChoice choice = ServiceTypeChoice::fromName(typeName);
    LibrarySession session(common, log);
    const Resolution resolution = resolveService(session, log, choice, key);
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
    // JSON output also ends with status 1 when there is no service, so scripts can rely on the
    // status alone.
    return resolution.found ? 0 : 1;
}

}  // namespace navu::tool
