#pragma once

#include <string>

namespace navu::cli {

// One plugin file as the tool names it: by its path below the plugin
// directory ("/" between components), the one key of a plugin in every
// command, and by its absolute path.
struct PluginFile {
    std::string file;
    std::string path;
};

}  // namespace navu::cli
