#include "tools/cli/PluginFilterChoice.h"

#include <CLI/CLI.hpp>

#include "plugin2/rules/PluginFileNames.h"
#include "plugin2/rules/RegistrationFilters.h"
#include "toolkit/PathFunctions.h"
#include "tools/probe/ToolError.h"
#include "util/StringConversions.h"

namespace navu::cli {

namespace {

struct FilterName {
    const char* name;
    const char* description;
};

// A new name needs more than a row here: registers, reports and the probe's managerFilter compare
// with literal names. Without a case of its own it would act like "registered" in the first two
// and like "all" in the probe.
const FilterName kFilters[] = {
    {"all", "plugins"},
    {"registered", "registered plugins"},
    {"loaded", "plugins with a loaded library"},
    {"in-use", "plugins in use"},
};

}  // namespace

std::vector<std::string> PluginFilterChoice::names() {
    std::vector<std::string> result;
    for (const FilterName& entry : kFilters) {
        result.emplace_back(entry.name);
    }
    return result;
}

PluginFilterChoice PluginFilterChoice::fromName(const std::string& name) {
    for (const FilterName& entry : kFilters) {
        if (name == entry.name) {
            return PluginFilterChoice(name);
        }
    }
    throw ToolError("unknown filter: " + name);
}

void PluginFilterChoice::addOption(CLI::App& command, std::string& name) {
    command
        .add_option("--filter", name,
                    "Which plugins: all (registers every plugin first), "
                    "registered, loaded or in-use")
        ->check(CLI::IsMember(names()))
        ->capture_default_str();
}

std::string PluginFilterChoice::describe() const {
    for (const FilterName& entry : kFilters) {
        if (filterName == entry.name) {
            return entry.description;
        }
    }
    // Choices are made through fromName, which accepts only names of the table, so the loop is
    // expected to find the entry.
    return "plugins";
}

bool PluginFilterChoice::registers(const PluginFile& file) const {
    if (filterName == "all") {
        return true;
    }
    static const std::string kStartFilter = navu::util::toLower(navu::plugin2::rules::commonDataName());
    return navu::plugin2::rules::filterSelects(kStartFilter,
                                               navu::util::toLower(
                                                   navu::tools::getOnlyFileNameOfFullFileName(file.path)));
}

// A failed file is refused under any filter; callers get those from RegisteredPlugins::failed. For
// a registered one, "all" and "registered" give true, "loaded" asks the outcome, and "in-use"
// gives false.
bool PluginFilterChoice::reports(const FileOutcome& outcome) const {
    if (!outcome.registered()) {
        return false;
    }
    if (filterName == "loaded") {
        return outcome.registration.loaded;
    }
    return filterName != "in-use";
}

}  // namespace navu::cli
