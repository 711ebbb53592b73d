/*
 * Walks a directory tree depth first and sorts files by the kind their name gives them.
 * Common-data plugins are gathered apart from the others during the walk, and the constructor
 * joins both lists once the walk is complete.
 */
#include "tools/PluginDirectoryScan.h"

#include "toolkit/DirReader.h"
#include "toolkit/PathFunctions.h"

namespace navu::tool {

PluginDirectoryScan::PluginDirectoryScan(const std::string& directory) {
    scan(directory, "");
    // Reversed so that the last one found leads: commonData.dll followed by sub/commonData.dll
    // gives the one in sub first.
    std::vector<ScannedFile> ordered(commonData.rbegin(), commonData.rend());
    ordered.insert(ordered.end(), plugins.begin(), plugins.end());
    plugins.swap(ordered);
}

void PluginDirectoryScan::scan(const std::string& directory, const std::string& relativeDirectory) {
    const navu::tools::DirReader reader(directory);
    // A link back into a directory already walked is not followed again.
    if (reader.getIdentity() && !visited.insert(*reader.getIdentity()).second) {
        return;
    }
    for (const std::string& fileName : reader.getFiles()) {
        ScannedFile file{navu::tools::getFullFileName(directory, fileName), relativeDirectory + fileName,
                         PluginFileName(fileName)};
        switch (file.name.kind()) {
        case PluginFileName::Kind::CommonData:
            commonData.push_back(std::move(file));
            break;
        case PluginFileName::Kind::Plugin:
            plugins.push_back(std::move(file));
            break;
        case PluginFileName::Kind::NearMiss:
            misses.push_back(std::move(file));
            break;
        // Dropped here, so unrelated files show up in neither result list.
        case PluginFileName::Kind::Other:
            break;
        }
    }
    for (const std::string& subdirectory : reader.getDirectories()) {
        scan(navu::tools::getFullFileName(directory, subdirectory), relativeDirectory + subdirectory + "/");
    }
}

}  // namespace navu::tool
