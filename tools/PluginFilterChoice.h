#pragma once

#include <string>
#include <vector>

#include "plugin2/PluginManager.h"

namespace navu::tool {

// The names of the manager's plugin filters on the command line.
class PluginFilterChoice {
public:
    // "all", "registered", "loaded", "in-use".
    static std::vector<std::string> names();
    // The filter of `name`; throws ToolError for an unknown name.
    static navu::plugin2::PluginManager::PluginFilter fromName(const std::string& name);
    // What the filter selects, as a plural noun ("registered plugins").
    static std::string describe(const std::string& name);
};

}  // namespace navu::tool
