/*
 * Runs the doctor subcommand: the constructor binds the options to members that parsing fills, and
 * the run then scans the directory, probes the plugin files one by one through the isolation
 * helper and hands the results to a report. The report supplies both the output and the exit
 * status, which is the same for text and JSON.
 */
#include "tools/DoctorCommand.h"

#include <CLI/CLI.hpp>

#include "tools/DoctorReport.h"
#include "tools/JsonOutput.h"
#include "tools/LibrarySession.h"
#include "tools/PluginProbe.h"
#include "tools/ProbeIsolation.h"

namespace navu::tool {

DoctorCommand::DoctorCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("doctor", "Check a plugin directory: why is a plugin not used?")) {
    subcommand->add_option("directory", directory,
                           "The plugin directory (default: the one the library searches)");
    subcommand->add_flag("--json", json, "Write the report as JSON");
}

int DoctorCommand::run(std::ostream& out, LibraryLogCapture&) {
    // The doctor loads each plugin itself and leaves the library's own
    // registry alone, so no plugin is loaded twice in one process.
    const std::string root =
        directory.empty() ? configuredPluginDirectory(common) : existingDirectory(directory, "plugin directory");
    // The configured directory has not passed this check yet, and the scan needs it for both
    // sources.
    const std::string checked = existingDirectory(root, "plugin directory");
    const PluginDirectoryScan scan(checked);
    std::vector<PluginDiagnosis> diagnoses;
    for (const ScannedFile& file : scan.pluginFiles()) {
        // Scan order must be kept: the report shows it as registration order and uses it to settle
        // equal versions.
        diagnoses.emplace_back(file, runIsolated([&file]() { return probePlugin(file.fullPath); }));
    }
    const DoctorReport report(checked, scan, std::move(diagnoses));
    if (json) {
        printJson(out, report.toJson());
    } else {
        report.print(out);
    }
    return report.usable() ? 0 : 1;
}

}  // namespace navu::tool
