#pragma once

#include <string>
#include <vector>

#include "tools/probe/PluginFile.h"

namespace navu::cli {

// The plugin directory as the library's own directory walk sees it, run by a
// plugin manager of the tool's that registers nothing: the plugin files in
// registry order.
class PluginWalk {
public:
    explicit PluginWalk(const std::string& directory);

    const std::string& directory() const { return root; }
    const std::vector<PluginFile>& pluginFiles() const { return files; }

    // `path` below the plugin directory as a PluginFile.
    PluginFile fileOf(const std::string& path) const;

private:
    std::string root;
    std::vector<PluginFile> files;
};

}  // namespace navu::cli
