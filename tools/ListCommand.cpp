/*
 * Implements the list command by joining what the plugin manager reports about versions, services
 * and loaded libraries into one row per plugin. Running it opens a LibrarySession, builds the rows
 * and then reads the registration failures from the captured log, starting at the session's mark.
 * The same rows and failures go out either as one JSON object or as text with a table.
 */
#include "tools/ListCommand.h"

#include <algorithm>
#include <vector>

#include <CLI/CLI.hpp>

#include "plugin2/PluginManager.h"
#include "tools/Inventory.h"
#include "tools/JsonOutput.h"
#include "tools/LibraryLogCapture.h"
#include "tools/LibrarySession.h"
#include "tools/PluginFilterChoice.h"
#include "tools/RegistrationPasses.h"
#include "tools/Table.h"

namespace navu::tool {

namespace {

using navu::plugin2::PluginManager;

struct ListedPlugin {
    PluginManager::PluginVersion version;
    unsigned services = 0;
    bool loaded = false;
};

// Compares both versions as well as the name, so an equally named plugin with another version does
// not count as the same one.
bool samePlugin(const PluginManager::PluginVersion& a, const PluginManager::PluginVersion& b) {
    return a.name == b.name && a.productVersion == b.productVersion && a.fileVersion == b.fileVersion;
}

// Both the inventory and the loaded plugins come in registry order, so each
// is matched to the plugin list by walking it alongside.
std::vector<ListedPlugin> listPlugins(PluginManager& manager, PluginManager::PluginFilter filter) {
    const std::vector<PluginManager::PluginVersion> versions = manager.getVersions(filter);
    // Fetched with the same filter as the version list, because the walk below relies on both
    // covering the same plugins in the same order.
    const Inventory inventory = Inventory::fromDataString(manager.getInfos(filter));
    const std::vector<PluginManager::PluginVersion> loaded = manager.getVersions(PluginManager::LOADED_PLUGINS);
    std::vector<ListedPlugin> plugins;
    std::size_t block = 0;
    std::size_t loadedIndex = 0;
    for (const PluginManager::PluginVersion& version : versions) {
        ListedPlugin plugin{version, 0, false};
        // Consumes the run of services that belongs to this plugin. With services of plugins A, A,
        // B, the row for A counts 2 and leaves block at 2, and B then counts 1. A plugin without
        // services leaves block where it is, so the next plugin still finds its own run.
        while (block < inventory.services().size() && inventory.services()[block].plugin == version.name) {
            ++plugin.services;
            ++block;
        }
        if (loadedIndex < loaded.size() && samePlugin(loaded[loadedIndex], version)) {
            plugin.loaded = true;
            ++loadedIndex;
        }
        plugins.push_back(plugin);
    }
    return plugins;
}

}  // namespace

// The parser writes straight into filterName and json, so this object has to stay at its address
// until parsing is done. The common options are kept by reference and first read in run, after
// parsing has filled them, and must outlive the command.
ListCommand::ListCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("list", "One line per plugin: versions, number of services, loaded or not")) {
    subcommand->add_option("--filter", filterName, "Which plugins: all (registers every plugin first), "
                                                   "registered, loaded or in-use")
        ->check(CLI::IsMember(PluginFilterChoice::names()))
        ->capture_default_str();
    subcommand->add_flag("--json", json, "Write the list as JSON");
}

int ListCommand::run(std::ostream& out, LibraryLogCapture& log) {
    LibrarySession session(common, log);
    const std::vector<ListedPlugin> plugins =
        listPlugins(session.manager(), PluginFilterChoice::fromName(filterName));
    // Read after the list is built, because the filter "all" registers every plugin first and may
    // add failures to the log.
    const std::vector<FailedRegistration> failures = failedRegistrationsSince(log, session.startMark());
    if (json) {
        // The ordered variant keeps the keys in the order they are inserted, so the output has a
        // stable layout.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ListedPlugin& plugin : plugins) {
            list.push_back({{"name", plugin.version.name},
                            {"productVersion", plugin.version.productVersion},
                            {"fileVersion", plugin.version.fileVersion},
                            {"services", plugin.services},
                            {"loaded", plugin.loaded}});
        }
        printJson(out, {{"searchPath", session.searchPath()},
                        {"filter", filterName},
                        {"plugins", list},
                        {"failedRegistrations", toJson(failures)}});
        return 0;
    }
    out << "Search path: " << session.searchPath() << "\n\n";
    // An empty result prints a sentence such as "No plugins in use." in place of a table with only
    // a header.
    if (plugins.empty()) {
        out << "No " << PluginFilterChoice::describe(filterName) << ".\n";
    } else {
        Table table({"Plugin", "Product version", "File version", "Services", "Loaded"});
        for (const ListedPlugin& plugin : plugins) {
            table.addRow({plugin.version.name, plugin.version.productVersion, plugin.version.fileVersion,
                          std::to_string(plugin.services), plugin.loaded ? "yes" : "no"});
        }
        table.print(out);
        if (std::any_of(plugins.begin(), plugins.end(), [](const ListedPlugin& plugin) { return !plugin.loaded; })) {
            out << "\nOnly commonData.dll stays loaded after registration; the other libraries are loaded when "
                   "a service of theirs is first used.\n";
        }
    }
    printRegistrationFailures(out, failures);
    return 0;
}

}  // namespace navu::tool
