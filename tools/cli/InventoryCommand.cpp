#include "tools/cli/InventoryCommand.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "tools/cli/JsonOutput.h"
#include "tools/cli/RegisteredPlugins.h"
#include "tools/cli/SystemCheckEntries.h"
#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/PluginDirectory.h"
#include "tools/probe/ProbeProcess.h"
#include "tools/probe/ServiceTypeChoice.h"
#include "tools/probe/ToolError.h"
#include "tools/text/TextEscape.h"

namespace navu::cli {

namespace {

// Plugins without services are left out, so the caller must handle the case that none has a
// service: nothing would be printed at all. Texts that come from a plugin pass through
// escapeControlBytes, so control bytes in them do not reach the terminal as they are.
void printTree(std::ostream& out, const std::vector<const FileOutcome*>& reported) {
    bool first = true;
    for (const FileOutcome* outcome : reported) {
        if (outcome->registration.services.empty()) {
            continue;
        }
        // The blank line separates printed plugins, so the flag follows what was printed and not
        // the place in the list: if the first plugin has no services, the second still starts
        // without a blank line.
        out << (first ? "" : "\n") << "Plugin " << escapeControlBytes(outcome->file.file) << '\n';
        first = false;
        for (const RegisteredService& service : outcome->registration.services) {
            out << "  Service " << serviceTypeName(service.type) << '\n';
            out << "    Competence pattern: " << escapeControlBytes(service.pattern) << '\n';
            const auto entries = systemCheckEntries(service.systemCheckInfo);
            if (entries.empty()) {
                out << "    System check information: none\n";
                continue;
            }
            out << "    System check information:\n";
            for (const auto& [key, values] : entries) {
                out << "      " << escapeControlBytes(key) << ": " << escapeControlBytes(joinedValues(values)) << '\n';
            }
        }
    }
}

}  // namespace

InventoryCommand::InventoryCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("inventory", "The services of the plugins, with their competence patterns "
                                                 "and system check information")) {
    PluginFilterChoice::addOption(*subcommand, filterName);
    CLI::Option* jsonFlag = subcommand->add_flag("--json", json, "Write the inventory as JSON");
    // The parser refuses --raw together with --json, so run can test raw first without overriding
    // a choice of JSON.
    subcommand->add_flag("--raw", raw, "Write the library's data string byte for byte")->excludes(jsonFlag);
}

int InventoryCommand::run(std::ostream& out, LibraryLogCapture& log) {
    if (raw) {
        if (common.json) {
            throw ToolError("--json excludes --raw (see navuplugin2 --help)");
        }
        return runRaw(out, log);
    }
    const PluginFilterChoice filter = PluginFilterChoice::fromName(filterName);
    const RegisteredPlugins plugins(common, filter, log);
    if (json || common.json) {
        const auto addServices = [](const FileOutcome& outcome, nlohmann::ordered_json& entry) {
            nlohmann::ordered_json services = nlohmann::ordered_json::array();
            for (const RegisteredService& service : outcome.registration.services) {
                services.push_back({{"type", serviceTypeName(service.type)},
                                    {"pattern", service.pattern},
                                    {"systemCheck", systemCheckJson(service.systemCheckInfo)}});
            }
            entry["services"] = services;
        };
        printJson(out, plugins.jsonReport(jsonDocument("inventory"), addServices));
        return plugins.exitStatus();
    }
    out << "Plugin directory: " << escapeControlBytes(plugins.directory()) << "\n\n";
    const std::vector<const FileOutcome*> reported = plugins.reported();
    bool anyService = false;
    for (const FileOutcome* outcome : reported) {
        anyService = anyService || !outcome->registration.services.empty();
    }
    if (!anyService) {
        out << "No services of " << filter.describe() << ".\n";
    } else {
        printTree(out, reported);
    }
    plugins.printNotes(out);
    return plugins.exitStatus();
}

int InventoryCommand::runRaw(std::ostream& out, LibraryLogCapture& log) {
    const std::string directory = choosePluginDirectory(common);
    const ProbeEnd end =
        runProbe(ProbeRequest{kInventoryRawWork, {directory, PluginFilterChoice::fromName(filterName).name()}},
                 probeLimit(common.timeoutSeconds), log);
    if (end.kind == ProbeEnd::Kind::timedOut) {
        std::cerr << "navuplugin2: the library did not finish its inventory in "
                  << describeSeconds(common.timeoutSeconds)
                  << " (\"navuplugin2 list\" tells which plugin file fails)\n";
        return 1;
    }
    if (end.kind != ProbeEnd::Kind::reported) {
        std::cerr << "navuplugin2: a plugin ended the library's inventory (" << end.description
                  << "; \"navuplugin2 list\" tells which plugin file fails)\n";
        return 1;
    }
    out.write(reinterpret_cast<const char*>(end.report.data()), static_cast<std::streamsize>(end.report.size()));
    return 0;
}

}  // namespace navu::cli
