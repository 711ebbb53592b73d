#include "tools/cli/ResolveCommand.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/cli/JsonOutput.h"
#include "tools/cli/ServiceTypeChoice.h"
#include "tools/cli/SystemCheckEntries.h"
#include "tools/cli/Table.h"
#include "tools/cli/TextEscape.h"
#include "tools/session/FileOutcome.h"
#include "tools/session/PluginDirectory.h"
#include "tools/session/PluginWalk.h"
#include "tools/session/ProbeProcess.h"
#include "tools/session/ServiceResolution.h"

namespace navu::cli {

namespace {

std::string fileNames(const PluginWalk& walk, const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths) {
        names += (names.empty() ? "" : ", ") + escapeControlBytes(walk.fileOf(path).file);
    }
    return names;
}

std::string describeResult(const PluginWalk& walk, const ResolutionPass& pass) {
    std::string result;
    if (!pass.registered.empty()) {
        result = "registered " + fileNames(walk, pass.registered);
    }
    if (!pass.failed.empty()) {
        result += (result.empty() ? "" : "; ") + std::string("failed to register ") + fileNames(walk, pass.failed);
    }
    return result.empty() ? "no plugin registered" : result;
}

std::string describeFilter(const ResolutionPass& pass) {
    if (pass.phase == "factory") {
        return "(the factory's own)";
    }
    return pass.filter.empty() ? std::string("\"\" (every plugin)") : "\"" + escapeControlBytes(pass.filter) + "\"";
}

nlohmann::ordered_json filesJson(const PluginWalk& walk, const std::vector<std::string>& paths) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const std::string& path : paths) {
        const PluginFile file = walk.fileOf(path);
        list.push_back({{"file", file.file}, {"path", file.path}});
    }
    return list;
}

std::string systemCheckText(const std::string& info) {
    std::string text;
    for (const auto& [entryKey, values] : systemCheckEntries(info)) {
        text +=
            (text.empty() ? "" : "; ") + escapeControlBytes(entryKey) + ": " + escapeControlBytes(joinedValues(values));
    }
    return text.empty() ? "none" : text;
}

}  // namespace

ResolveCommand::ResolveCommand(CLI::App& app, const CommonOptions& common)
    : common(common),
      subcommand(app.add_subcommand("resolve", "Ask the service factory for a service of one type for a key, "
                                               "and tell which plugin served it")) {
    subcommand->add_option("--type", typeName, "The service type, by its short or its printed name")
        ->required()
        ->check(CLI::IsMember(ServiceTypeChoice::names()));
    subcommand->add_option("key", key, "The service key, such as ESt_2025_Anlage")->required();
    subcommand->add_flag("--json", json, "Write the result as JSON");
}

int ResolveCommand::run(std::ostream& out, LibraryLogCapture& log) {
    const ServiceTypeChoice choice = ServiceTypeChoice::fromName(typeName);
    const std::string directory = choosePluginDirectory(common);
    log.setEcho(false);
    const PluginWalk walk(directory);
    log.setEcho(true);
    const ProbeEnd end = runProbe(ProbeRequest{"resolve", {walk.directory(), choice.typeName(), key}},
                                  probeLimit(common.timeoutSeconds), log);
    Resolution resolution;
    std::string failure;
    if (end.kind == ProbeEnd::Kind::reported) {
        try {
            resolution = resolutionOf(end.report);
            log.replay(resolution.log);
        } catch (const std::exception& error) {
            failure = std::string("the probe's report cannot be read: ") + error.what();
        }
    } else if (end.kind == ProbeEnd::Kind::timedOut) {
        failure = "the request did not finish in " + describeSeconds(common.timeoutSeconds) +
                  " (\"navuplugin2 list\" tells which plugin file hangs)";
    } else {
        failure =
            "a plugin ended the request (" + end.description + "; \"navuplugin2 list\" tells which plugin file fails)";
    }
    const PluginFile serving = walk.fileOf(resolution.servingPath);

    if (json || common.json) {
        nlohmann::ordered_json passes = nlohmann::ordered_json::array();
        for (const ResolutionPass& pass : resolution.passes) {
            passes.push_back(
                {{"phase", pass.phase},
                 {"filter", pass.phase == "factory" ? nlohmann::ordered_json() : nlohmann::ordered_json(pass.filter)},
                 {"registered", filesJson(walk, pass.registered)},
                 {"failed", filesJson(walk, pass.failed)},
                 {"libraryMessages", pass.libraryMessages}});
        }
        nlohmann::ordered_json document = jsonDocument("resolve");
        document["pluginDirectory"] = walk.directory();
        document["key"] = key;
        document["type"] = choice.typeName();
        document["passes"] = passes;
        document["found"] = resolution.found;
        document["plugin"] = resolution.found ? nlohmann::ordered_json{{"file", serving.file},
                                                                       {"path", serving.path},
                                                                       {"productVersion", resolution.productVersion},
                                                                       {"fileVersion", resolution.fileVersion}}
                                              : nlohmann::ordered_json();
        document["pattern"] = resolution.found ? nlohmann::ordered_json(resolution.pattern) : nlohmann::ordered_json();
        document["systemCheck"] =
            resolution.found ? systemCheckJson(resolution.systemCheckInfo) : nlohmann::ordered_json();
        document["available"] = resolution.available;
        document["libraryMessages"] = resolution.libraryMessages;
        document["thrown"] =
            resolution.thrown.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(resolution.thrown);
        document["failure"] = failure.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(failure);
        document["output"] = end.output;
        printJson(out, document);
        return resolution.found ? 0 : 1;
    }

    out << "Resolving \"" << escapeControlBytes(key) << "\" as " << choice.typeName() << '\n';
    out << "Plugin directory: " << escapeControlBytes(walk.directory()) << "\n\n";
    if (!failure.empty()) {
        out << "No answer: " << failure << ".\n";
        return 1;
    }
    out << "Registration passes:\n";
    Table table({"When", "Filter", "Result"});
    for (const ResolutionPass& pass : resolution.passes) {
        table.addRow({pass.phase, describeFilter(pass), describeResult(walk, pass)});
    }
    table.print(out, "  ");
    if (std::none_of(resolution.passes.begin(), resolution.passes.end(),
                     [](const ResolutionPass& pass) { return pass.phase != "start-up"; })) {
        out << "  The request needed no pass: a competent service was recorded already.\n";
    }
    for (const ResolutionPass& pass : resolution.passes) {
        for (const std::string& message : pass.libraryMessages) {
            out << "  " << escapeControlBytes(message) << '\n';
        }
    }
    out << '\n';
    if (resolution.found) {
        out << "Service found.\n";
        Table found({"", ""});
        found.addRow({"Plugin:", escapeControlBytes(serving.file) + ", product version " +
                                     escapeControlBytes(resolution.productVersion)});
        found.addRow({"Competence pattern:", escapeControlBytes(resolution.pattern)});
        found.addRow({"System check:", systemCheckText(resolution.systemCheckInfo)});
        found.addRow({"Available:", resolution.available ? "yes" : "no"});
        found.printRows(out, "  ");
    } else if (!resolution.thrown.empty()) {
        out << "No service: the plugin's service factory function threw: " << escapeControlBytes(resolution.thrown)
            << '\n';
    } else if (resolution.libraryMessages.empty()) {
        out << "No service found: no registered plugin announces a " << choice.typeName()
            << " whose competence pattern matches the whole key \"" << escapeControlBytes(key) << "\".\n";
    } else {
        out << "No service was created. The library reported:\n";
        for (const std::string& message : resolution.libraryMessages) {
            out << "  " << escapeControlBytes(message) << '\n';
        }
    }
    return resolution.found ? 0 : 1;
}

}  // namespace navu::cli
