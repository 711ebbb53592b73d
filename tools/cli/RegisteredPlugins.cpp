/*
 * Finds the plugin files of the chosen directory, has the filter's choice of them registered, and
 * turns the outcomes into parts of a report. The constructor does the walk and the registrations
 * and stores one vector of outcomes; the other methods only read that vector, so they can be
 * called repeatedly and in any order. The JSON report carries failures and plugin output inside
 * its entries, while a text report gets them from the notes printed below it.
 */
#include "tools/cli/RegisteredPlugins.h"

#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/PluginDirectory.h"
#include "tools/probe/PluginWalk.h"
#include "tools/probe/RegistrationProbes.h"
#include "tools/text/ProgressLine.h"
#include "tools/text/TextEscape.h"

namespace navu::cli {

namespace {

std::string counted(std::size_t count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// Cuts at the first CR or LF and marks with " ..." that more follows: "a\nb" becomes "a ...",
// while "a\n" becomes plain "a" because its break is the last character.
std::string firstLine(const std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string line = text.substr(0, end);
    return end == std::string::npos || end + 1 >= text.size() ? line : line + " ...";
}

}  // namespace

// The filter is kept as a reference, so the caller's object must outlive this one.
RegisteredPlugins::RegisteredPlugins(const CommonOptions& options, const PluginFilterChoice& filter,
                                     LibraryLogCapture& log)
    : filter(filter), pluginDirectory(choosePluginDirectory(options)) {
    // The echo is off for the walk alone and on again before the probes start.
    log.setEcho(false);
    const PluginWalk walk(pluginDirectory);
    log.setEcho(true);
    std::vector<PluginFile> registered;
    for (const PluginFile& file : walk.pluginFiles()) {
        if (filter.registers(file)) {
            registered.push_back(file);
        }
    }
    ProgressLine progress;
    files = registerEachFile(registered, options.timeoutSeconds, log, progress);
}

// The pointers lead into `files`, so they are valid only while this object lives.
std::vector<const FileOutcome*> RegisteredPlugins::reported() const {
    std::vector<const FileOutcome*> result;
    for (const FileOutcome& outcome : files) {
        if (filter.reports(outcome)) {
            result.push_back(&outcome);
        }
    }
    return result;
}

std::vector<const FileOutcome*> RegisteredPlugins::failed() const {
    std::vector<const FileOutcome*> result;
    for (const FileOutcome& outcome : files) {
        if (!outcome.registered()) {
            result.push_back(&outcome);
        }
    }
    return result;
}

nlohmann::ordered_json RegisteredPlugins::fileJson(const FileOutcome& outcome) {
    nlohmann::ordered_json entry = {{"file", outcome.file.file},
                                    {"path", outcome.file.path},
                                    {"registered", outcome.registered()}};
    // A default-constructed ordered_json is null, so the key is present for registered files too.
    // Both branches name the type because the conditional needs a common one.
    entry["failure"] = outcome.registered()
                           ? nlohmann::ordered_json()
                           : nlohmann::ordered_json{{"kind", outcome.failureKind()}, {"message", outcome.failure()}};
    entry["output"] = outcome.output;
    return entry;
}

nlohmann::ordered_json RegisteredPlugins::jsonReport(
    nlohmann::ordered_json document,
    const std::function<void(const FileOutcome&, nlohmann::ordered_json&)>& addFields) const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const FileOutcome& outcome : files) {
        // A failed file is listed whatever the filter reports, so `addFields` is also called for
        // files that have no successful registration.
        if (!outcome.registered() || filter.reports(outcome)) {
            nlohmann::ordered_json entry = fileJson(outcome);
            addFields(outcome, entry);
            list.push_back(entry);
        }
    }
    document["pluginDirectory"] = pluginDirectory;
    document["filter"] = filter.name();
    document["plugins"] = list;
    document["failed"] = failed().size();
    return document;
}

void RegisteredPlugins::printNotes(std::ostream& out) const {
    const std::vector<const FileOutcome*> failures = failed();
    if (!failures.empty()) {
        out << '\n'
            << counted(failures.size(), "plugin file", "plugin files")
            << " could not be registered (\"navuplugin2 doctor\" tells why in detail):\n";
        for (const FileOutcome* outcome : failures) {
            out << "  " << escapeControlBytes(outcome->file.file) << ": " << escapeControlBytes(outcome->failure())
                << '\n';
        }
    }
    // Collected apart from the failures: a file that failed and also wrote something appears in
    // both notes. Only the first line of its output is shown here; fileJson holds the whole text.
    std::vector<const FileOutcome*> printing;
    for (const FileOutcome& outcome : files) {
        if (!outcome.output.empty()) {
            printing.push_back(&outcome);
        }
    }
    if (!printing.empty()) {
        out << '\n'
            << counted(printing.size(), "plugin file", "plugin files")
            << " wrote to standard output or standard error while being registered:\n";
        for (const FileOutcome* outcome : printing) {
            out << "  " << escapeControlBytes(outcome->file.file) << ": "
                << escapeControlBytes(firstLine(outcome->output)) << '\n';
        }
    }
}

}  // namespace navu::cli
