#include "tools/probe/PluginDirectory.h"

#include <filesystem>
#include <system_error>

#include "toolkit/NavuSettings.h"
#include "toolkit/PathFunctions.h"
#include "tools/probe/ToolError.h"

namespace navu::cli {

std::string existingDirectory(const std::string& path, const std::string& what) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        throw ToolError(what + " does not exist: " + path);
    }
    return navu::tools::getAbsolutePath(path);
}

namespace {

// The settings as the product had them before the tool kept the library
// from searching at its start.
struct ProductSettings {
    std::string homeDirectory;
    bool usePluginDirectory = true;
};

ProductSettings& productSettings() {
    static ProductSettings settings{navu::tools::NavuSettings().basisHomeDir(),
                                    navu::tools::NavuSettings().basisUsePluginDir()};
    return settings;
}

}  // namespace

std::string choosePluginDirectory(const CommonOptions& options) {
    if (options.pluginDirectory) {
        return existingDirectory(*options.pluginDirectory, "plugin directory");
    }
    const ProductSettings& product = productSettings();
    const std::string home =
        options.homeDirectory ? existingDirectory(*options.homeDirectory, "home directory") : product.homeDirectory;
    // The settings derive the directory; they are set back before anything starts the library.
    navu::tools::NavuSettings settings;
    settings.setBasisUsePluginDir(product.usePluginDirectory);
    settings.setBasisHomeDir(home);
    const std::string derived = settings.basisPluginDir();
    keepLibraryFromSearchingAtStart();
    return existingDirectory(derived, "plugin directory");
}

void keepLibraryFromSearchingAtStart() {
    productSettings();
    navu::tools::NavuSettings settings;
    settings.setBasisUsePluginDir(false);
    settings.setBasisHomeDir("");
}

}  // namespace navu::cli
