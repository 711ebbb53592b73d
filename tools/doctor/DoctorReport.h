#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/doctor/DuplicateServiceKeys.h"
#include "tools/doctor/Finding.h"
#include "tools/doctor/PluginDiagnosis.h"

namespace navu::cli {

// The doctor's report on one plugin directory: every plugin file in
// registration order with its result, every problem once, and the service
// keys more than one plugin announces.
class DoctorReport {
public:
    // `duplicateFindings` are those of settling `duplicates` by requests;
    // `nameFindings` those of the file names and the directory.
    DoctorReport(std::string directory, std::vector<Finding> nameFindings, std::vector<PluginDiagnosis> plugins,
                 std::vector<DuplicateServiceKey> duplicates, std::vector<Finding> duplicateFindings);

    // True when nothing is an error.
    bool usable() const { return count(Finding::Severity::error) == 0; }
    void print(std::ostream& out) const;
    nlohmann::ordered_json toJson() const;

private:
    std::size_t count(Finding::Severity severity) const;
    std::size_t usablePluginCount() const;
    void printPlugins(std::ostream& out) const;
    void printProblems(std::ostream& out) const;
    void printDuplicates(std::ostream& out) const;

    std::string directory;
    std::vector<PluginDiagnosis> plugins;
    std::vector<Finding> findings;
    std::vector<DuplicateServiceKey> duplicates;
};

}  // namespace navu::cli
