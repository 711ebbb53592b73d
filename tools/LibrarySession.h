#pragma once

#include <cstddef>
#include <string>

#include "tools/CommonOptions.h"

namespace navu::plugin2 {
class PluginManager;
}

namespace navu::tool {

class LibraryLogCapture;

// The library as the tool uses it: the settings and the search path the
// common options ask for applied, the service factory started.
class LibrarySession {
public:
    // Sets the home directory (before the factory starts, so the start-up
    // registration already uses it), starts the factory, and with a plugin
    // directory sets the search path and resets the manager, so the registry
    // is rebuilt from that directory. Throws ToolError for a missing directory.
    LibrarySession(const CommonOptions& options, const LibraryLogCapture& log);

    navu::plugin2::PluginManager& manager() { return pluginManager; }
    std::string searchPath() const;
    // Where in the captured log the registration for this session began: the
    // start-up, or the reset for a plugin directory.
    std::size_t startMark() const { return registrationStart; }

private:
    navu::plugin2::PluginManager& pluginManager;
    std::size_t registrationStart = 0;
};

// `path` made absolute; throws ToolError naming `what` when it is not a directory.
std::string existingDirectory(const std::string& path, const std::string& what);

// The directory the library searches for the given options: the plugin
// directory, or the one the settings give ("plugins2" below the home directory).
std::string configuredPluginDirectory(const CommonOptions& options);

}  // namespace navu::tool
