/*
 * Gathers what the directory scan and the plugin diagnoses found into one list of findings and
 * presents it as text or JSON. The constructor does all the collecting, so the printing and
 * counting methods only read finished state and can be called in any order. Duplicate service keys
 * are kept apart from the findings and therefore change neither the error count nor the warning
 * count.
 */
#include "tools/DoctorReport.h"

#include <algorithm>

#include "tools/ServiceTypeChoice.h"
#include "tools/Table.h"

namespace navu::tool {

namespace {

// Zero is spelled out: 0, 1 and 2 with "error" give "no errors", "1 error" and "2 errors". The
// plural is a plain "s", so the word passed in must form it that way.
std::string counted(std::size_t count, const std::string& singular) {
    if (count == 0) {
        return "no " + singular + "s";
    }
    return std::to_string(count) + " " + singular + (count == 1 ? "" : "s");
}

// Tells a plugin that announced nothing from one whose services are unknown because it was not
// run.
bool initialised(const ProbeFacts& facts) {
    return facts.outcome != ProbeFacts::Outcome::NotRun;
}

}  // namespace

DoctorReport::DoctorReport(std::string directory, const PluginDirectoryScan& scan,
                           std::vector<PluginDiagnosis> diagnoses)
    : directory(std::move(directory)), plugins(std::move(diagnoses)) {
    // Reads the member, since the parameter has been moved from. Findings of the plugins come
    // first, then those of the near misses, and both outputs keep this order.
    for (const PluginDiagnosis& plugin : plugins) {
        findings.insert(findings.end(), plugin.findings().begin(), plugin.findings().end());
    }
    for (const ScannedFile& miss : scan.nearMisses()) {
        // One finding per missed rule, so a file name that breaks two rules counts as two errors.
        for (const std::string& rule : miss.name.missedRules()) {
            findings.push_back(Finding{Finding::Severity::Error, miss.relativePath, "name",
                                       "is not a plugin file for the library: " + rule});
        }
    }
    // Near misses do not count as plugins, so a directory holding only misnamed files gets this
    // error as well as theirs. The file "." stands for the checked directory itself.
    if (plugins.empty()) {
        findings.push_back(Finding{Finding::Severity::Error, ".", "no-plugins",
                                   "no plugin files: the library looks for \"commonData.dll\" and \"check*.dll\" "
                                   "(in any letter case) here and in every directory below"});
    }
    // Works on the plugins in the order they were passed in, which decides the winner among equal
    // versions.
    duplicates = findDuplicateServiceKeys(plugins);
}

std::size_t DoctorReport::errorCount() const {
    return static_cast<std::size_t>(std::count_if(findings.begin(), findings.end(), [](const Finding& finding) {
        return finding.severity == Finding::Severity::Error;
    }));
}

std::size_t DoctorReport::warningCount() const {
    // Relies on there being just two severities; a third one would be counted as a warning here.
    return findings.size() - errorCount();
}

std::size_t DoctorReport::usablePluginCount() const {
    return static_cast<std::size_t>(std::count_if(plugins.begin(), plugins.end(), [](const PluginDiagnosis& plugin) {
        return plugin.result() == PluginDiagnosis::Result::Usable;
    }));
}

void DoctorReport::print(std::ostream& out) const {
    out << "Plugin directory: " << directory << "\n\n";
    printPlugins(out);
    printProblems(out);
    printDuplicates(out);
    // With three files, one of them refused for a single error, this reads "2 of 3 plugin files
    // usable; 1 error, no warnings."
    out << "\nResult: " << usablePluginCount() << " of " << plugins.size() << " plugin files usable; "
        << counted(errorCount(), "error") << ", " << counted(warningCount(), "warning") << ".\n";
}

void DoctorReport::printPlugins(std::ostream& out) const {
    out << "Plugin files, in the order the library registers them:\n";
    if (plugins.empty()) {
        out << "  none\n";
        return;
    }
    Table table({"File", "Result", "Product version", "Services"});
    for (const PluginDiagnosis& plugin : plugins) {
        const ProbeFacts& facts = plugin.facts();
        // A dash marks what is not known, so "0" services means the plugin ran and announced none.
        table.addRow({plugin.file().relativePath, resultName(plugin.result()),
                      facts.productVersion.empty() ? "-" : facts.productVersion,
                      initialised(facts) ? std::to_string(facts.services.size()) : "-"});
    }
    table.print(out, "  ");
}

void DoctorReport::printProblems(std::ostream& out) const {
    if (findings.empty()) {
        return;
    }
    out << "\nProblems:\n";
    // The headings stay empty because only the rows are written, below the "Problems" line.
    Table table({"", "", ""});
    for (const Finding& finding : findings) {
        table.addRow({severityName(finding.severity), finding.file, finding.message});
    }
    table.printRows(out, "  ");
}

void DoctorReport::printDuplicates(std::ostream& out) const {
    if (duplicates.empty()) {
        return;
    }
    out << "\nService keys announced more than once (the service factory keeps one):\n";
    for (const DuplicateServiceKey& duplicate : duplicates) {
        out << "  " << duplicate.key << '\n';
        std::string announcers;
        for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
            // Builds a list such as "a.dll 1.0, b.dll 2.0"; the comma is left out while the string
            // is still empty.
            announcers += (announcers.empty() ? "" : ", ") + announcer.file + " " + announcer.productVersion;
        }
        out << "    announced by " << announcers << '\n';
        // The winner is an index into the announcers, so their order must not change after it was
        // determined.
        out << "    " << duplicate.announcers[duplicate.winner].file << " wins: " << duplicate.reason << '\n';
    }
}

nlohmann::ordered_json DoctorReport::toJson() const {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    nlohmann::ordered_json pluginList = nlohmann::ordered_json::array();
    for (const PluginDiagnosis& plugin : plugins) {
        const ProbeFacts& facts = plugin.facts();
        nlohmann::ordered_json services = nlohmann::ordered_json::array();
        for (const AnnouncedService& service : facts.services) {
            // The name is for readers; the number beside it keeps the announced value exactly as
            // it was.
            services.push_back({{"type", serviceTypeName(static_cast<navu::plugin2::iface::PluginServiceType>(
                                             service.type))},
                                {"typeValue", service.type},
                                {"pattern", service.pattern},
                                {"factory", service.factoryName}});
        }
        // Unlike the table, unknown versions stay empty strings here, and a plugin that was not
        // run is told apart by its result.
        pluginList.push_back({{"file", plugin.file().relativePath},
                              {"result", resultName(plugin.result())},
                              {"productVersion", facts.productVersion},
                              {"fileVersion", facts.fileVersion},
                              {"minCoreVersion", facts.minCoreVersion},
                              {"services", services}});
    }
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (const Finding& finding : findings) {
        problems.push_back({{"severity", severityName(finding.severity)},
                            {"file", finding.file},
                            {"check", finding.check},
                            {"message", finding.message}});
    }
    // The call for the duplicates needs its namespace: inside this class the plain name finds the
    // member function, which takes no arguments, and hides the free one.
    return {{"directory", directory},
            {"usable", usable()},
            {"plugins", pluginList},
            {"problems", problems},
            {"duplicateServiceKeys", navu::tool::toJson(duplicates)},
            {"errors", errorCount()},
            {"warnings", warningCount()}};
}

}  // namespace navu::tool
