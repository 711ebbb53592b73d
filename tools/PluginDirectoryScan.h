#pragma once

#include <set>
#include <string>
#include <vector>

#include "toolkit/DirectoryIdentity.h"
#include "tools/PluginFileName.h"

namespace navu::tool {

// A file below the scanned directory that the naming rules concern.
struct ScannedFile {
    std::string fullPath;
    // The path below the scanned directory, "/" between components.
    std::string relativePath;
    PluginFileName name;
};

// Walks a plugin directory the way the plugin manager does (files before
// subdirectories, both in the directory reader's order, each directory once)
// and keeps the plugin files in registry order, common-data plugins first
// (one found later before one found earlier), and the near misses in walk order.
class PluginDirectoryScan {
public:
    explicit PluginDirectoryScan(const std::string& directory);

    const std::vector<ScannedFile>& pluginFiles() const { return plugins; }
    const std::vector<ScannedFile>& nearMisses() const { return misses; }

private:
    void scan(const std::string& directory, const std::string& relativeDirectory);

    std::vector<ScannedFile> plugins;
    std::vector<ScannedFile> misses;
    std::vector<ScannedFile> commonData;
    std::set<navu::tools::DirectoryIdentity> visited;
};

}  // namespace navu::tool
