#pragma once

#include <string>

namespace navu::plugin2 {

class PluginV2;

// One plugin library file found below the plugin search path.
struct PluginEntry {
    std::string fullFileName;
    // The file name alone, lower-cased.
    std::string lowerFileName;
    // The record once the library is registered, else null; owned by the manager.
    PluginV2* plugin = nullptr;
};

}  // namespace navu::plugin2
