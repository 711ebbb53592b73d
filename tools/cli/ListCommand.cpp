#include "tools/cli/ListCommand.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "tools/cli/JsonOutput.h"
#include "tools/cli/RegisteredPlugins.h"
#include "tools/text/Table.h"
#include "tools/text/TextEscape.h"

namespace navu::cli {

ListCommand::ListCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("list", "One line per plugin: versions, number of services, loaded or not")) {
    PluginFilterChoice::addOption(*subcommand, filterName);
    subcommand->add_flag("--json", json, "Write the list as JSON");
}

int ListCommand::run(std::ostream& out, LibraryLogCapture& log) {
    const PluginFilterChoice filter = PluginFilterChoice::fromName(filterName);
    const RegisteredPlugins plugins(common, filter, log);
    if (json || common.json) {
        const auto addRegistration = [](const FileOutcome& outcome, nlohmann::ordered_json& entry) {
            entry["productVersion"] = outcome.registration.productVersion;
            entry["fileVersion"] = outcome.registration.fileVersion;
            entry["services"] = outcome.registration.services.size();
            entry["loaded"] = outcome.registration.loaded;
        };
        printJson(out, plugins.jsonReport(jsonDocument("list"), addRegistration));
        return plugins.exitStatus();
    }
    out << "Plugin directory: " << escapeControlBytes(plugins.directory()) << "\n\n";
    const std::vector<const FileOutcome*> reported = plugins.reported();
    if (reported.empty()) {
        out << "No " << filter.describe() << ".\n";
    } else {
        Table table({"File", "Product version", "File version", "Services", "Loaded"});
        for (const FileOutcome* outcome : reported) {
            table.addRow(
                {escapeControlBytes(outcome->file.file), escapeControlBytes(outcome->registration.productVersion),
                 escapeControlBytes(outcome->registration.fileVersion),
                 std::to_string(outcome->registration.services.size()), outcome->registration.loaded ? "yes" : "no"});
        }
        table.print(out);
        if (std::any_of(reported.begin(), reported.end(),
                        [](const FileOutcome* outcome) { return !outcome->registration.loaded; })) {
            out << "\nOnly commonData.dll stays loaded after registration; the other libraries are loaded when "
                   "a service of theirs is first used.\n";
        }
    }
    plugins.printNotes(out);
    return plugins.exitStatus();
}

}  // namespace navu::cli
