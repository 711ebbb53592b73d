#pragma once

#include <optional>
#include <string>

namespace navu::cli {

// The options every subcommand shares.
struct CommonOptions {
    // The toolkit's home directory; the plugins are searched in "plugins2" below it.
    std::optional<std::string> homeDirectory;
    // The plugin directory, searched directly.
    std::optional<std::string> pluginDirectory;
    // The lowest level of the library's own log shown on standard error.
    std::optional<int> logLevel;
    // How long one probe of plugin code may take.
    double timeoutSeconds = 10;
    // "--json" given before the subcommand, which then writes JSON as with its own "--json".
    bool json = false;
};

}  // namespace navu::cli
