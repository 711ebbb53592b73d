/*
 * Lists the plugin files of a directory by letting the library's manager walk it with loading
 * replaced by note-taking. The constructor runs the walk, takes the manager's search path as root,
 * and only then turns each path into a PluginFile, because fileOf strips that root.
 */
#include "tools/probe/PluginWalk.h"

#include <algorithm>

#include "plugin2/PluginManager.h"
#include "util/StringConversions.h"

namespace navu::cli {

namespace {

// Runs the library's walk and its registration order, and takes down each
// file the registration would load instead of loading it.
class WalkingManager final : public navu::plugin2::PluginManager {
public:
    WalkingManager() : PluginManager(nullptr) {}

    void walk(const std::string& directory, std::vector<std::string>& files) {
        foundFiles = &files;
        setPluginSearchPath(directory);
        destroyPlugins();
        registerPlugins("");
        destroyPlugins();
        foundFiles = nullptr;
    }

protected:
    navu::plugin2::PluginV2* registerPlugin(const std::string& fullFileName) override {
        // Set only during walk, so a call at another time records nothing.
        if (foundFiles != nullptr) {
            foundFiles->push_back(fullFileName);
        }
        return nullptr;
    }

private:
    std::vector<std::string>* foundFiles = nullptr;
};

}  // namespace

PluginWalk::PluginWalk(const std::string& directory) {
    WalkingManager manager;
    std::vector<std::string> paths;
    manager.walk(directory, paths);
    root = manager.getPluginSearchPath();
    for (const std::string& path : paths) {
        files.push_back(fileOf(path));
    }
}

PluginFile PluginWalk::fileOf(const std::string& path) const {
    std::string relative = path;
    // With root "/p", the path "/p/a/b.so" becomes "a/b.so": two characters of root and one
    // separator go. A path that does not begin with root is kept whole.
    if (navu::util::startsWith(path, root) && path.size() > root.size() + 1) {
        relative = path.substr(root.size() + 1);
    }
#ifdef _WIN32
    std::replace(relative.begin(), relative.end(), '\\', '/');
#endif
    return PluginFile{relative, path};
}

}  // namespace navu::cli
