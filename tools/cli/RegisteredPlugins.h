#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/cli/PluginFilterChoice.h"
#include "tools/probe/CommonOptions.h"
#include "tools/probe/FileOutcome.h"

namespace navu::cli {

class LibraryLogCapture;

// The plugin files of the chosen directory that a filter has the library
// register, each registered in a probe of its own, in registry order.
class RegisteredPlugins {
public:
    RegisteredPlugins(const CommonOptions& options, const PluginFilterChoice& filter, LibraryLogCapture& log);

    const std::string& directory() const { return pluginDirectory; }
    const std::vector<FileOutcome>& outcomes() const { return files; }
    // The registered plugins the filter reports, in registry order.
    std::vector<const FileOutcome*> reported() const;
    // The files that failed to register, each once.
    std::vector<const FileOutcome*> failed() const;

    // The exit status of the commands that report on them: 1 when any file
    // failed to register, else 0.
    int exitStatus() const { return failed().empty() ? 0 : 1; }

    // The fields of every file's JSON entry: "file", "path", "registered",
    // "failure" ({"kind", "message"} or null) and "output".
    static nlohmann::ordered_json fileJson(const FileOutcome& outcome);
    // `document` with the fields of every report on the plugins after its own:
    // "pluginDirectory", "filter", "plugins" and "failed". "plugins" holds
    // every file that failed and every plugin the filter reports, each as its
    // fileJson with what `addFields` adds to it.
    nlohmann::ordered_json jsonReport(
        nlohmann::ordered_json document,
        const std::function<void(const FileOutcome&, nlohmann::ordered_json&)>& addFields) const;
    // The files that failed and what the plugins wrote, as notes below a report.
    void printNotes(std::ostream& out) const;

private:
    const PluginFilterChoice& filter;
    std::string pluginDirectory;
    std::vector<FileOutcome> files;
};

}  // namespace navu::cli
