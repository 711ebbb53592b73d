/*
 * Maps filter names to the manager's filters and to the wording used in messages, all from one
 * table, so a new filter needs only a new row.
 */
#include "tools/PluginFilterChoice.h"

#include "tools/ToolError.h"

namespace navu::tool {

namespace {

struct FilterName {
    const char* name;
    navu::plugin2::PluginManager::PluginFilter filter;
    const char* description;
};

// The order here is the order in which names() lists them. Each description has to read well after
// "No ", as the list command prints it.
const FilterName kFilters[] = {
    {"all", navu::plugin2::PluginManager::ALL_PLUGINS, "plugins"},
    {"registered", navu::plugin2::PluginManager::REGISTERED_PLUGINS, "registered plugins"},
    {"loaded", navu::plugin2::PluginManager::LOADED_PLUGINS, "plugins with a loaded library"},
    {"in-use", navu::plugin2::PluginManager::PLUGINS_IN_USE, "plugins in use"},
};

// The match is exact and case-sensitive. The returned reference stays valid because the table has
// static storage.
const FilterName& find(const std::string& name) {
    for (const FilterName& entry : kFilters) {
        if (name == entry.name) {
            return entry;
        }
    }
    throw ToolError("unknown filter: " + name);
}

}  // namespace

std::vector<std::string> PluginFilterChoice::names() {
    std::vector<std::string> result;
    for (const FilterName& entry : kFilters) {
        result.emplace_back(entry.name);
    }
    return result;
}

navu::plugin2::PluginManager::PluginFilter PluginFilterChoice::fromName(const std::string& name) {
    return find(name).filter;
}

std::string PluginFilterChoice::describe(const std::string& name) {
    return find(name).description;
}

}  // namespace navu::tool
