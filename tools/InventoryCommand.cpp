/*
 * Runs the inventory subcommand: it opens a library session, asks the plugin manager for the data
 * string and writes it raw, as JSON or as a tree. Raw output leaves before any parsing; the other
 * two forms also report the registrations that failed during the session. Such failures do not
 * change the exit status, which is 0 in all three forms.
 */
#include "tools/InventoryCommand.h"

#include <CLI/CLI.hpp>

#include "plugin2/PluginManager.h"
#include "tools/Inventory.h"
#include "tools/InventoryTree.h"
#include "tools/JsonOutput.h"
#include "tools/LibraryLogCapture.h"
#include "tools/LibrarySession.h"
#include "tools/PluginFilterChoice.h"
#include "tools/RegistrationPasses.h"

namespace navu::tool {

InventoryCommand::InventoryCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("inventory", "The services of the plugins, with their competence patterns "
                                                 "and system check information")) {
    subcommand->add_option("--filter", filterName, "Which plugins: all (registers every plugin first), "
                                                   "registered, loaded or in-use")
        ->check(CLI::IsMember(PluginFilterChoice::names()))
        ->capture_default_str();
    CLI::Option* jsonFlag = subcommand->add_flag("--json", json, "Write the inventory as JSON");
    // The two output forms cannot be combined, so the order in which the run tests them does not
    // matter.
    subcommand->add_flag("--raw", raw, "Write the library's data string byte for byte")->excludes(jsonFlag);
}

int InventoryCommand::run(std::ostream& out, LibraryLogCapture& log) {
    LibrarySession session(common, log);
    const std::string dataString = session.manager().getInfos(PluginFilterChoice::fromName(filterName));
    if (raw) {
        // Written by length, without a line end, so that control bytes and zero bytes pass
        // unchanged.
        out.write(dataString.data(), static_cast<std::streamsize>(dataString.size()));
        return 0;
    }
    const Inventory inventory = Inventory::fromDataString(dataString);
    // Must follow the query, which can itself register plugins and so log failures. The mark
    // leaves out messages from before the session.
    const std::vector<FailedRegistration> failures = failedRegistrationsSince(log, session.startMark());
    if (json) {
        printJson(out, {{"searchPath", session.searchPath()},
                        {"filter", filterName},
                        {"plugins", inventory.toJson()},
                        {"failedRegistrations", toJson(failures)}});
        return 0;
    }
    out << "Search path: " << session.searchPath() << "\n\n";
    if (inventory.services().empty()) {
        out << "No services of " << PluginFilterChoice::describe(filterName) << ".\n";
    } else {
        InventoryTree(inventory).print(out);
    }
    printRegistrationFailures(out, failures);
    return 0;
}

}  // namespace navu::tool
