/*
 * Reports the core's two versions, the search path and the versions of the plugins that a filter
 * selects, as aligned text or as one JSON document. The constructor ties the options to members,
 * which the parser fills before run reads them. run opens a library session, asks its manager for
 * the versions, gathers the failed registrations from the log and then writes either form from the
 * same data.
 */
#include "tools/VersionsCommand.h"

#include <CLI/CLI.hpp>

#include "plugin2/NavuSharedLibVersion.h"
#include "plugin2/PluginManager.h"
#include "tools/JsonOutput.h"
#include "tools/LibraryLogCapture.h"
#include "tools/LibrarySession.h"
#include "tools/PluginFilterChoice.h"
#include "tools/RegistrationPasses.h"
#include "tools/Table.h"
#include "tools/VersionRules.h"

namespace navu::tool {

namespace {

// Room for the core's file version text and its NUL.
constexpr std::size_t kVersionBufferSize = 32;

std::string coreFileVersion() {
    char buffer[kVersionBufferSize] = {};
    return getNavuSharedLibFileversion(buffer);
}

}  // namespace

// The parser keeps references to filterName and json and writes the parsed values there, so this
// object must stay at its address until parsing is over. common is held by reference too and must
// outlive the command.
VersionsCommand::VersionsCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("versions", "The core's versions and the name and versions of every plugin")) {
    subcommand->add_option("--filter", filterName, "Which plugins: all (registers every plugin first), "
                                                   "registered, loaded or in-use")
        ->check(CLI::IsMember(PluginFilterChoice::names()))
        ->capture_default_str();
    subcommand->add_flag("--json", json, "Write the versions as JSON");
}

int VersionsCommand::run(std::ostream& out, LibraryLogCapture& log) {
    LibrarySession session(common, log);
    const auto versions = session.manager().getVersions(PluginFilterChoice::fromName(filterName));
    // Read only after getVersions: with the filter "all" that call registers plugins first, and
    // failures it logs would be missed by an earlier look.
    const std::vector<FailedRegistration> failures = failedRegistrationsSince(log, session.startMark());
    if (json) {
        nlohmann::ordered_json plugins = nlohmann::ordered_json::array();
        for (const auto& version : versions) {
            plugins.push_back({{"name", version.name},
                               {"productVersion", version.productVersion},
                               {"fileVersion", version.fileVersion}});
        }
        printJson(out, {{"core", {{"productVersion", VersionRules::coreVersion()}, {"fileVersion", coreFileVersion()}}},
                        {"searchPath", session.searchPath()},
                        {"filter", filterName},
                        {"plugins", plugins},
                        {"failedRegistrations", toJson(failures)}});
        // Failed registrations are part of the report but do not change the exit status, which is
        // 0 in both forms.
        return 0;
    }
    Table header({"", ""});
    header.addRow({"Core product version:", VersionRules::coreVersion()});
    header.addRow({"Core file version:", coreFileVersion()});
    header.addRow({"Search path:", session.searchPath()});
    header.printRows(out);
    out << '\n';
    if (versions.empty()) {
        out << "No " << PluginFilterChoice::describe(filterName) << ".\n";
    } else {
        Table table({"Plugin", "Product version", "File version"});
        for (const auto& version : versions) {
            table.addRow({version.name, version.productVersion, version.fileVersion});
        }
        table.print(out);
    }
    printRegistrationFailures(out, failures);
    return 0;
}

}  // namespace navu::tool
