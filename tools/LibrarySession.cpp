/*
 * Starts the plugin library for a tool run and validates the directories named in the options.
 * Both the session and configuredPluginDirectory apply the home directory before anything reads a
 * setting, while only the session starts the service factory.
 */
#include "tools/LibrarySession.h"

#include <filesystem>
#include <system_error>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "toolkit/NavuSettings.h"
#include "toolkit/PathFunctions.h"
#include "tools/LibraryLogCapture.h"
#include "tools/ToolError.h"

namespace navu::tool {

namespace {

void applyHomeDirectory(const CommonOptions& options) {
    if (options.homeDirectory) {
        navu::tools::NavuSettings().setBasisHomeDir(existingDirectory(*options.homeDirectory, "home directory"));
    }
}

navu::plugin2::PluginManager& startLibrary(const CommonOptions& options) {
    applyHomeDirectory(options);
    if (options.pluginDirectory) {
        // Called only for its check, so that a missing directory throws before the factory starts;
        // the returned absolute path is dropped.
        existingDirectory(*options.pluginDirectory, "plugin directory");
    }
    return navu::plugin2::PluginServiceFactory::getInstance()->getPluginManager();
}

}  // namespace

std::string existingDirectory(const std::string& path, const std::string& what) {
    std::error_code error;
    // The error_code overload returns false on a file system error instead of throwing, so such
    // failures also end as ToolError.
    if (!std::filesystem::is_directory(path, error)) {
        throw ToolError(what + " does not exist: " + path);
    }
    return navu::tools::getAbsolutePath(path);
}

std::string configuredPluginDirectory(const CommonOptions& options) {
    if (options.pluginDirectory) {
        return existingDirectory(*options.pluginDirectory, "plugin directory");
    }
    applyHomeDirectory(options);
    const navu::tools::NavuSettings settings;
    return navu::tools::getAbsolutePath(settings.basisPluginDir());
}

LibrarySession::LibrarySession(const CommonOptions& options, const LibraryLogCapture& log)
    : pluginManager(startLibrary(options)) {
    if (options.pluginDirectory) {
        // The mark must be taken before the reset; otherwise failures logged while the registry is
        // rebuilt would fall before it and be missed.
        registrationStart = log.mark();
        pluginManager.setPluginSearchPath(*options.pluginDirectory);
        pluginManager.reset();
    }
}

std::string LibrarySession::searchPath() const {
    return pluginManager.getPluginSearchPath();
}

}  // namespace navu::tool
