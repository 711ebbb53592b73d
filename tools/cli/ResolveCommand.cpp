/*
 * Asks for one service in a probe and reports how the request went, as JSON or as text. The
 * command binds its options at construction and reads them only in run(), which walks the plugin
 * directory, has the probe resolve the key there and joins both results in one ResolveOutcome. The
 * passes name plugins by path, and the walk turns these paths into file names for display. Both
 * forms of the report are built from that same outcome, and the exit status depends only on
 * whether a service was found.
 */
#include "tools/cli/ResolveCommand.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/cli/JsonOutput.h"
#include "tools/cli/SystemCheckEntries.h"
#include "tools/probe/FileOutcome.h"
#include "tools/probe/PluginDirectory.h"
#include "tools/probe/PluginWalk.h"
#include "tools/probe/ProbeProcess.h"
#include "tools/probe/ServiceResolution.h"
#include "tools/probe/ServiceTypeChoice.h"
#include "tools/text/Table.h"
#include "tools/text/TextEscape.h"

namespace navu::cli {

namespace {

// The separator goes before each name but the first, so two paths give "a.dll, b.dll" and an empty
// list gives an empty text.
std::string fileNames(const PluginWalk& walk, const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths) {
        names += (names.empty() ? "" : ", ") + escapeControlBytes(walk.fileOf(path).file);
    }
    return names;
}

// A pass can both register and fail: one file of each kind gives "registered a.dll; failed to
// register b.dll". The "; " appears only when the first part is there.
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

// The factory's pass is tested first, since it has no filter to show. In the other phases an empty
// filter stands for every plugin and is spelled out, as a bare pair of quotes would be easy to
// miss in the table.
std::string describeFilter(const ResolutionPass& pass) {
    if (pass.phase == "factory") {
        return "(the factory's own)";
    }
    return pass.filter.empty() ? std::string("\"\" (every plugin)") : "\"" + escapeControlBytes(pass.filter) + "\"";
}

// Starting from array() makes an empty list of paths come out as [] and not as null. It also makes
// push_back take the two pairs as one object with "file" and "path".
nlohmann::ordered_json filesJson(const PluginWalk& walk, const std::vector<std::string>& paths) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const std::string& path : paths) {
        const PluginFile file = walk.fileOf(path);
        list.push_back({{"file", file.file}, {"path", file.path}});
    }
    return list;
}

// Entries are joined by "; " and the values within one by joinedValues, so a key "A" with the
// values 1 and 2 reads "A: 1,2". Without entries the text is "none".
std::string systemCheckText(const std::string& info) {
    std::string text;
    for (const auto& [entryKey, values] : systemCheckEntries(info)) {
        text +=
            (text.empty() ? "" : "; ") + escapeControlBytes(entryKey) + ": " + escapeControlBytes(joinedValues(values));
    }
    return text.empty() ? "none" : text;
}

// What one request for a service showed, with the directory's plugin files
// that name the files of its passes.
struct ResolveOutcome {
    // run() fills this aggregate by position, so the order of the two members must match its
    // initialiser.
    PluginWalk walk;
    ProbedResolution probed;

    // The result is meaningful only when the resolution found a service; both reports use it under
    // that condition.
    PluginFile serving() const { return walk.fileOf(probed.resolution.servingPath); }
};

nlohmann::ordered_json resolveJson(const ResolveOutcome& outcome, const ServiceTypeChoice& choice,
                                   const std::string& key) {
    const Resolution& resolution = outcome.probed.resolution;
    nlohmann::ordered_json passes = nlohmann::ordered_json::array();
    for (const ResolutionPass& pass : resolution.passes) {
        // The filter is null for the factory's pass and a string otherwise, so a reader can tell
        // "no filter" from the empty filter that lets every plugin in.
        passes.push_back(
            {{"phase", pass.phase},
             {"filter", pass.phase == "factory" ? nlohmann::ordered_json() : nlohmann::ordered_json(pass.filter)},
             {"registered", filesJson(outcome.walk, pass.registered)},
             {"failed", filesJson(outcome.walk, pass.failed)},
             {"libraryMessages", pass.libraryMessages}});
    }
    const PluginFile serving = outcome.serving();
    nlohmann::ordered_json document = jsonDocument("resolve");
    document["pluginDirectory"] = outcome.walk.directory();
    document["key"] = key;
    document["type"] = choice.typeName();
    document["keyRefused"] = resolution.keyRefused;
    document["passes"] = passes;
    document["found"] = resolution.found;
    // "plugin", "pattern" and "systemCheck" are null unless a service was found, but their keys
    // are present in every document. "available" stays a plain value, so it has to be read
    // together with "found".
    document["plugin"] = resolution.found ? nlohmann::ordered_json{{"file", serving.file},
                                                                   {"path", serving.path},
                                                                   {"productVersion", resolution.productVersion},
                                                                   {"fileVersion", resolution.fileVersion}}
                                          : nlohmann::ordered_json();
    document["pattern"] = resolution.found ? nlohmann::ordered_json(resolution.pattern) : nlohmann::ordered_json();
    document["systemCheck"] = resolution.found ? systemCheckJson(resolution.systemCheckInfo) : nlohmann::ordered_json();
    document["available"] = resolution.available;
    document["libraryMessages"] = resolution.libraryMessages;
    // An empty text means that nothing was thrown, and below that the probe did not fail; both
    // become null.
    document["thrown"] =
        resolution.thrown.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(resolution.thrown);
    document["failure"] =
        outcome.probed.failure.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(outcome.probed.failure);
    document["output"] = outcome.probed.output;
    return document;
}

void printPasses(std::ostream& out, const ResolveOutcome& outcome) {
    const Resolution& resolution = outcome.probed.resolution;
    out << "Registration passes:\n";
    Table table({"When", "Filter", "Result"});
    for (const ResolutionPass& pass : resolution.passes) {
        table.addRow({pass.phase, describeFilter(pass), describeResult(outcome.walk, pass)});
    }
    table.print(out, "  ");
    // A refused key is tested first: it leaves no request pass either, and would otherwise be
    // explained as a service recorded already. The second case holds when the list is empty or has
    // start-up passes only.
    if (resolution.keyRefused) {
        out << "  The library refuses the key, so the request runs no pass.\n";
    } else if (std::none_of(resolution.passes.begin(), resolution.passes.end(),
                            [](const ResolutionPass& pass) { return pass.phase != "start-up"; })) {
        out << "  The request needed no pass: a competent service was recorded already.\n";
    }
    // The messages follow the table in the order of the passes, as they may be too long for a
    // column.
    for (const ResolutionPass& pass : resolution.passes) {
        for (const std::string& message : pass.libraryMessages) {
            out << "  " << escapeControlBytes(message) << '\n';
        }
    }
}

void printService(std::ostream& out, const ResolveOutcome& outcome, const ServiceTypeChoice& choice,
                  const std::string& key) {
    const Resolution& resolution = outcome.probed.resolution;
    // The cases run from the most to the least specific: a service, an exception from the factory
    // function, no message at all, which is told as no matching pattern, and last whatever the
    // library reported. Changing the order would hide the exception behind one of the general
    // texts.
    if (resolution.found) {
        out << "Service found.\n";
        Table found({"", ""});
        found.addRow({"Plugin:", escapeControlBytes(outcome.serving().file) + ", product version " +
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
}

void printText(std::ostream& out, const ResolveOutcome& outcome, const ServiceTypeChoice& choice,
               const std::string& key) {
    out << "Resolving \"" << escapeControlBytes(key) << "\" as " << choice.typeName() << '\n';
    out << "Plugin directory: " << escapeControlBytes(outcome.walk.directory()) << "\n\n";
    // When the probe itself failed there is no resolution to describe, so the passes and the
    // service are left out.
    if (!outcome.probed.failure.empty()) {
        out << "No answer: " << outcome.probed.failure << ".\n";
        return;
    }
    printPasses(out, outcome);
    out << '\n';
    printService(out, outcome, choice, key);
}

}  // namespace

// CLI11 stores the parsed values straight into the members, so this object must stay at its
// address until parsing is done. `common` is a reference to options that are filled by the same
// parse, which is why nothing reads it here.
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
    PluginWalk walk(directory);
    log.setEcho(true);
    // The probe needs the directory from `walk`, so it has to run before `walk` is moved into the
    // outcome.
    ProbedResolution probed = resolveInProbe(walk.directory(), choice.typeName(), key, common.timeoutSeconds, log);
    const ResolveOutcome outcome{std::move(walk), std::move(probed)};
    // The flag counts whether it was given to the subcommand or to the tool as a whole.
    if (json || common.json) {
        printJson(out, resolveJson(outcome, choice, key));
    } else {
        printText(out, outcome, choice, key);
    }
    return outcome.probed.resolution.found ? 0 : 1;
}

}  // namespace navu::cli
