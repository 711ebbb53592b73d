/*
 * Reports the versions of the core library and of the plugins a filter selects. The core's
 * versions are read in this process, while those of the plugins come from the registration
 * outcomes that RegisteredPlugins gathers. The constructor only binds options; run() builds the
 * filter, then the registrations, then one of the two report forms, and both forms end with the
 * same exit status.
 */
#include "tools/cli/VersionsCommand.h"

#include <CLI/CLI.hpp>

#include "plugin2/NavuSharedLibVersion.h"
#include "tools/cli/JsonOutput.h"
#include "tools/cli/RegisteredPlugins.h"
#include "tools/text/Table.h"
#include "tools/text/TextEscape.h"

namespace navu::cli {

namespace {

// Room for either version text of the core and its NUL.
constexpr std::size_t kVersionBufferSize = 32;

}  // namespace

std::string coreProductVersion() {
    // The returned string is built before the local buffer goes out of scope, so the caller has
    // its own copy of the text.
    char buffer[kVersionBufferSize] = {};
    return getNavuSharedLibProductversion(buffer);
}

std::string coreFileVersion() {
    char buffer[kVersionBufferSize] = {};
    return getNavuSharedLibFileversion(buffer);
}

VersionsCommand::VersionsCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("versions", "The core's versions and the versions of every plugin")) {
    PluginFilterChoice::addOption(*subcommand, filterName);
    subcommand->add_flag("--json", json, "Write the versions as JSON");
}

int VersionsCommand::run(std::ostream& out, LibraryLogCapture& log) {
    const PluginFilterChoice filter = PluginFilterChoice::fromName(filterName);
    // `plugins` refers to `filter`, so `filter` must be declared first and stay alive as long.
    const RegisteredPlugins plugins(common, filter, log);
    if (json || common.json) {
        nlohmann::ordered_json document = jsonDocument("versions");
        document["core"] = {{"productVersion", coreProductVersion()}, {"fileVersion", coreFileVersion()}};
        // Also runs for files that failed to register, so each entry has both version keys.
        printJson(out, plugins.jsonReport(document, [](const FileOutcome& outcome, nlohmann::ordered_json& entry) {
            entry["productVersion"] = outcome.registration.productVersion;
            entry["fileVersion"] = outcome.registration.fileVersion;
        }));
        return plugins.exitStatus();
    }
    Table header({"", ""});
    header.addRow({"Core product version:", coreProductVersion()});
    header.addRow({"Core file version:", coreFileVersion()});
    header.addRow({"Plugin directory:", escapeControlBytes(plugins.directory())});
    header.printRows(out);
    out << '\n';
    const std::vector<const FileOutcome*> reported = plugins.reported();
    // Having nothing to report is no error in itself: the notes still follow, and the status is 1
    // only if a file failed.
    if (reported.empty()) {
        out << "No " << filter.describe() << ".\n";
    } else {
        Table table({"File", "Product version", "File version"});
        for (const FileOutcome* outcome : reported) {
            table.addRow({escapeControlBytes(outcome->file.file),
                          escapeControlBytes(outcome->registration.productVersion),
                          escapeControlBytes(outcome->registration.fileVersion)});
        }
        table.print(out);
    }
    plugins.printNotes(out);
    return plugins.exitStatus();
}

}  // namespace navu::cli
