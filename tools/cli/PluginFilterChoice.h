#pragma once

#include <string>
#include <vector>

#include "tools/probe/FileOutcome.h"

namespace CLI {
class App;
}

namespace navu::cli {

// The plugin manager's inventory filters on the command line, and what each
// means for a library that has just started on the plugin directory: "all"
// registers every plugin file; "registered", "loaded" and "in-use" see only
// what the start-up registration (filter "commonData") registered, of which
// the library keeps only "commonData.dll" loaded and nothing is in use.
class PluginFilterChoice {
public:
    // "all", "registered", "loaded", "in-use".
    static std::vector<std::string> names();
    // The choice of `name`; throws ToolError for an unknown name.
    static PluginFilterChoice fromName(const std::string& name);
    // Adds the "--filter" option, which stores the chosen name in `name`, to `command`.
    static void addOption(CLI::App& command, std::string& name);

    const std::string& name() const { return filterName; }
    // What the filter selects, as a plural noun ("registered plugins").
    std::string describe() const;
    // Whether the library registers `file` before the report.
    bool registers(const PluginFile& file) const;
    // Whether a registered plugin is in the report.
    bool reports(const FileOutcome& outcome) const;

private:
    explicit PluginFilterChoice(std::string name) : filterName(std::move(name)) {}

    std::string filterName;
};

}  // namespace navu::cli
