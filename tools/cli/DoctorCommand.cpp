#include "tools/cli/DoctorCommand.h"

#include <exception>
#include <filesystem>
#include <list>
#include <optional>
#include <set>
#include <system_error>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "plugin2/rules/PluginFileNames.h"
#include "toolkit/DirReader.h"
#include "toolkit/DirectoryIdentity.h"
#include "toolkit/PathFunctions.h"
#include "tools/cli/JsonOutput.h"
#include "tools/doctor/DigestCheck.h"
#include "tools/doctor/DoctorReport.h"
#include "tools/doctor/FileNameCheck.h"
#include "tools/doctor/PluginProbe.h"
#include "tools/doctor/SkippedEntries.h"
#include "tools/doctor/WritableByOthers.h"
#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/PluginDirectory.h"
#include "tools/probe/PluginWalk.h"
#include "tools/probe/ProbeProcess.h"
#include "tools/probe/ReportDocument.h"
#include "tools/text/ProgressLine.h"

namespace navu::cli {

namespace {

// What is checked: the plugin files in registry order, the findings on the
// names of every other file, and the directory they are named from.
struct CheckedFiles {
    std::string directory;
    std::vector<PluginFile> plugins;
    std::vector<Finding> nameFindings;
    // Whether the directory is checked as a whole, not one file of it.
    bool wholeDirectory = false;
};

// Every directory below `root` and `root` itself, each once, also where
// links make the tree reach itself: where the deployer may have left a file.
std::vector<std::string> directoriesBelow(const std::string& root) {
    std::vector<std::string> directories;
    std::set<navu::tools::DirectoryIdentity> entered;
    std::vector<std::string> pending = {root};
    while (!pending.empty()) {
        const std::string directory = pending.back();
        pending.pop_back();
        const navu::tools::DirReader reader(directory);
        if (reader.getIdentity() && !entered.insert(*reader.getIdentity()).second) {
            continue;
        }
        directories.push_back(directory);
        // Last pushed, first entered: the reader's order, depth first.
        const std::list<std::string>& names = reader.getDirectories();
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            pending.push_back(navu::tools::getFullFileName(directory, *name));
        }
    }
    return directories;
}

CheckedFiles checkDirectory(const std::string& directory, LibraryLogCapture& log) {
    log.setEcho(false);
    const PluginWalk walk(directory);
    log.setEcho(true);
    CheckedFiles checked{walk.directory(), walk.pluginFiles(), {}, true};
    const auto fileOf = [&walk](const std::string& path) {
        return path == walk.directory() ? std::string(".") : walk.fileOf(path).file;
    };
    for (const std::string& entered : directoriesBelow(walk.directory())) {
        const std::string below =
            entered.size() > walk.directory().size() ? entered.substr(walk.directory().size() + 1) : std::string(".");
        if (std::optional<Finding> finding = checkWritableByOthers(entered, below)) {
            checked.nameFindings.push_back(std::move(*finding));
        }
        const navu::tools::DirReader reader(entered);
        for (Finding& finding : checkSkippedEntries(entered, reader, fileOf)) {
            checked.nameFindings.push_back(std::move(finding));
        }
        for (const std::string& name : reader.getFiles()) {
            const PluginFile file = walk.fileOf(navu::tools::getFullFileName(entered, name));
            for (Finding& finding : checkFileName(name, file.file)) {
                checked.nameFindings.push_back(std::move(finding));
            }
        }
    }
    if (checked.plugins.empty()) {
        checked.nameFindings.push_back(
            Finding{Finding::Severity::error, ".", DoctorCheck::noPlugins,
                    "no plugin files: the library looks for \"commonData.dll\" and "
                    "\"check*.dll\" (in any letter case) here and in every directory below"});
    }
    return checked;
}

CheckedFiles checkOneFile(const std::string& path) {
    const std::string fullPath = navu::tools::getAbsolutePath(path);
    const std::string name = navu::tools::getOnlyFileNameOfFullFileName(fullPath);
    CheckedFiles checked{std::filesystem::path(fullPath).parent_path().string(), {}, checkFileName(name, name), false};
    const navu::plugin2::rules::PluginFileKind kind = navu::plugin2::rules::pluginFileKind(name);
    if (kind == navu::plugin2::rules::PluginFileKind::commonData ||
        kind == navu::plugin2::rules::PluginFileKind::ordinary) {
        checked.plugins.push_back(PluginFile{name, fullPath});
    } else if (checked.nameFindings.empty()) {
        checked.nameFindings.push_back(Finding{Finding::Severity::error, name, DoctorCheck::name,
                                               "is not a plugin file for the library, which registers only files "
                                               "named \"commonData.dll\" or \"check*.dll\" (in any letter case)"});
    }
    return checked;
}

ProbeFacts factsOf(const ProbeEnd& end, LibraryLogCapture& log) {
    ProbeFacts facts;
    switch (end.kind) {
        case ProbeEnd::Kind::reported:
            try {
                const nlohmann::json report = reportDocument(end.report);
                facts = report.at("facts").get<ProbeFacts>();
                log.replay(report.at("log").get<std::vector<LibraryLogMessage>>());
            } catch (const std::exception& error) {
                facts.crash = std::string("its report cannot be read: ") + error.what();
            }
            break;
        case ProbeEnd::Kind::timedOut:
            facts.timedOut = true;
            break;
        case ProbeEnd::Kind::crashed:
        case ProbeEnd::Kind::exited:
        case ProbeEnd::Kind::failed:
            facts.crash = end.description;
            break;
    }
    facts.output = end.output;
    return facts;
}

}  // namespace

DoctorCommand::DoctorCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(
          app.add_subcommand("doctor", "Check a plugin directory or one plugin file: why is a plugin not used?")) {
    subcommand->add_option("target", target,
                           "The plugin directory or one plugin file (default: the directory the library searches)");
    subcommand->add_option("--digests", digestList,
                           "A list of trusted SHA-256 digests (sha256sum's format): report per file whether the "
                           "library's verification passes it");
    subcommand->add_flag("--json", json, "Write the report as JSON");
}

int DoctorCommand::run(std::ostream& out, LibraryLogCapture& log) {
    std::error_code error;
    CheckedFiles checked;
    if (!target.empty() && std::filesystem::is_regular_file(target, error)) {
        checked = checkOneFile(target);
    } else {
        const std::string directory =
            target.empty() ? choosePluginDirectory(common) : existingDirectory(target, "plugin directory");
        checked = checkDirectory(directory, log);
    }
    if (!digestList.empty()) {
        for (Finding& finding : checkDigests(digestList, checked.directory, checked.plugins)) {
            checked.nameFindings.push_back(std::move(finding));
        }
    }
    std::vector<PluginDiagnosis> diagnoses;
    ProgressLine progress;
    for (const PluginFile& file : checked.plugins) {
        if (std::optional<Finding> finding = checkWritableByOthers(file.path, file.file)) {
            checked.nameFindings.push_back(std::move(*finding));
        }
    }
    std::vector<std::string> paths;
    for (const PluginFile& file : checked.plugins) {
        paths.push_back(file.path);
    }
    const std::vector<ProbeEnd> ends =
        probeEachFile(kDoctorWork, paths, probeLimit(common.timeoutSeconds), log, [&](std::size_t index) {
            progress.show(index, checked.plugins.size(), checked.plugins[index].file);
        });
    progress.clear();
    for (std::size_t index = 0; index < checked.plugins.size(); ++index) {
        diagnoses.emplace_back(checked.plugins[index], factsOf(ends[index], log), common.timeoutSeconds);
    }
    std::vector<DuplicateServiceKey> duplicates = findDuplicateServiceKeys(diagnoses);
    // A single file's directory is not the plugin directory the host searches.
    std::vector<Finding> duplicateFindings =
        checked.wholeDirectory ? settleByRequests(duplicates, checked.directory, common.timeoutSeconds, log)
                               : std::vector<Finding>();
    const DoctorReport report(checked.directory, std::move(checked.nameFindings), std::move(diagnoses),
                              std::move(duplicates), std::move(duplicateFindings));
    if (json || common.json) {
        nlohmann::ordered_json document = jsonDocument("doctor");
        document.update(report.toJson());
        printJson(out, document);
    } else {
        report.print(out);
    }
    return report.usable() ? 0 : 1;
}

}  // namespace navu::cli
