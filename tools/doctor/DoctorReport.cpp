#include "tools/doctor/DoctorReport.h"

#include <algorithm>

#include "tools/probe/ServiceTypeChoice.h"
#include "tools/text/Table.h"
#include "tools/text/TextEscape.h"

namespace navu::cli {

namespace {

// Counts of 0, 1 and 2 errors give "no errors", "1 error" and "2 errors".
std::string counted(std::size_t count, const std::string& singular, const std::string& plural) {
    if (count == 0) {
        return "no " + plural;
    }
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// Tells a plugin that was not run from one that ran and announced nothing: the table shows "-" for
// the first and "0" for the second.
bool initialised(const ProbeFacts& facts) {
    return facts.outcome != ProbeFacts::Outcome::notRun;
}

}  // namespace

DoctorReport::DoctorReport(std::string directory, std::vector<Finding> nameFindings,
                           std::vector<PluginDiagnosis> diagnoses, std::vector<DuplicateServiceKey> duplicates,
                           std::vector<Finding> duplicateFindings)
    : directory(std::move(directory)), plugins(std::move(diagnoses)), duplicates(std::move(duplicates)) {
    for (const PluginDiagnosis& plugin : plugins) {
        findings.insert(findings.end(), plugin.findings().begin(), plugin.findings().end());
    }
    findings.insert(findings.end(), duplicateFindings.begin(), duplicateFindings.end());
    findings.insert(findings.end(), nameFindings.begin(), nameFindings.end());
}

std::size_t DoctorReport::count(Finding::Severity severity) const {
    return static_cast<std::size_t>(std::count_if(findings.begin(), findings.end(), [severity](const Finding& finding) {
        return finding.severity == severity;
    }));
}

// Answers a different question from usable(), which looks at the findings. Three usable plugins
// beside one misspelt file name give "3 of 3 plugin files usable", yet the misspelling is an error
// and usable() is false.
std::size_t DoctorReport::usablePluginCount() const {
    return static_cast<std::size_t>(std::count_if(plugins.begin(), plugins.end(), [](const PluginDiagnosis& plugin) {
        return plugin.result() == PluginDiagnosis::Result::usable;
    }));
}

void DoctorReport::print(std::ostream& out) const {
    out << "Plugin directory: " << escapeControlBytes(directory) << "\n\n";
    printPlugins(out);
    printProblems(out);
    printDuplicates(out);
    out << "\nResult: " << usablePluginCount() << " of " << plugins.size() << " plugin files usable; "
        << counted(count(Finding::Severity::error), "error", "errors") << ", "
        << counted(count(Finding::Severity::warning), "warning", "warnings");
    const std::size_t information = count(Finding::Severity::information);
    if (information > 0) {
        out << ", " << counted(information, "information note", "information notes");
    }
    out << ".\n";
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
        table.addRow({escapeControlBytes(plugin.file().file), resultName(plugin.result()),
                      facts.productVersion.empty() ? "-" : escapeControlBytes(facts.productVersion),
                      initialised(facts) ? std::to_string(facts.services.size()) : "-"});
    }
    table.print(out, "  ");
}

void DoctorReport::printProblems(std::ostream& out) const {
    if (findings.empty()) {
        return;
    }
    out << "\nProblems:\n";
    Table table({"", "", ""});
    // The check name of a finding is left out here; the JSON output carries it.
    for (const Finding& finding : findings) {
        table.addRow(
            {severityName(finding.severity), escapeControlBytes(finding.file), escapeControlBytes(finding.message)});
    }
    table.printRows(out, "  ");
}

void DoctorReport::printDuplicates(std::ostream& out) const {
    if (duplicates.empty()) {
        return;
    }
    out << "\nService keys announced more than once (the service factory keeps one):\n";
    for (const DuplicateServiceKey& duplicate : duplicates) {
        out << "  " << escapeControlBytes(duplicate.key) << '\n';
        std::string announcers;
        for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
            announcers += (announcers.empty() ? "" : ", ") + announcer.file + " " + announcer.productVersion;
        }
        out << "    announced by " << escapeControlBytes(announcers) << '\n';
        const std::string& winner = duplicate.announcers[duplicate.winner].file;
        out << "    " << escapeControlBytes(winner) << " wins: " << duplicate.reason << '\n';
        for (const DuplicateServiceKey::Request& request : duplicate.requests) {
            if (!request.servedBy.empty() && request.servedBy != winner) {
                out << "    but a request for \"" << escapeControlBytes(request.key) << "\" is served by "
                    << escapeControlBytes(request.servedBy) << ": the key's filter \""
                    << escapeControlBytes(request.filter) << "\" registers it first\n";
            }
        }
    }
}

nlohmann::ordered_json DoctorReport::toJson() const {
    nlohmann::ordered_json pluginList = nlohmann::ordered_json::array();
    for (const PluginDiagnosis& plugin : plugins) {
        const ProbeFacts& facts = plugin.facts();
        nlohmann::ordered_json services = nlohmann::ordered_json::array();
        for (const AnnouncedService& service : facts.services) {
            services.push_back({{"type", serviceTypeName(service.type)},
                                {"typeValue", service.type},
                                {"pattern", service.pattern},
                                {"factory", service.factoryName}});
        }
        pluginList.push_back({{"file", plugin.file().file},
                              {"path", plugin.file().path},
                              {"result", resultName(plugin.result())},
                              {"productVersion", facts.productVersion},
                              {"fileVersion", facts.fileVersion},
                              {"minCoreVersion", facts.minCoreVersion},
                              {"services", services},
                              {"output", facts.output}});
    }
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (const Finding& finding : findings) {
        problems.push_back({{"severity", severityName(finding.severity)},
                            {"file", finding.file},
                            {"check", checkName(finding.check)},
                            {"message", finding.message}});
    }
    nlohmann::ordered_json document = {{"pluginDirectory", directory},
                                       {"usable", usable()},
                                       {"plugins", pluginList},
                                       {"problems", problems},
                                       {"duplicateServiceKeys", navu::cli::toJson(duplicates)},
                                       {"errors", count(Finding::Severity::error)},
                                       {"warnings", count(Finding::Severity::warning)},
                                       {"information", count(Finding::Severity::information)}};
    return document;
}

}  // namespace navu::cli
