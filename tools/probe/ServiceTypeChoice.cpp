/*
 * Maps the names a user may give for a service type to its enumerator and to a function that
 * creates such a service. One table, generated from the library's own list of types, drives both
 * the list of names and the lookup, so the two cannot drift apart.
 */
#include "tools/probe/ServiceTypeChoice.h"

#include <iterator>

#include "plugin2/PluginServiceFactory.h"
#include "plugin2/rules/ServiceTypeName.h"
#include "tools/probe/ToolError.h"

namespace navu::cli {

namespace {

using navu::plugin2::PluginServiceFactory;
namespace iface = navu::plugin2::iface;

// Gives every service interface the same signature, returning the common base, so that the table
// can hold plain function pointers.
template <class Service>
iface::IRegexPluginService* createService(const std::string& key) {
    return PluginServiceFactory::createService<Service>(key);
}

struct TypeEntry {
    const char* shortName;
    iface::PluginServiceType type;
    iface::IRegexPluginService* (*factory)(const std::string& key);
};

const TypeEntry kTypes[] = {
#define NAVU_SERVICE_TYPE_ENTRY(enumerator, value, interface, shortName) \
    {shortName, iface::enumerator, &createService<iface::interface>},
    NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_ENTRY)
#undef NAVU_SERVICE_TYPE_ENTRY
};
// Stops the build when the generated table and the library's count of types disagree.
static_assert(std::size(kTypes) == iface::kServiceTypeCount);

}  // namespace

std::string serviceTypeName(std::int32_t type) {
    return navu::plugin2::rules::serviceTypeName(static_cast<iface::PluginServiceType>(type));
}

std::vector<std::string> ServiceTypeChoice::names() {
    std::vector<std::string> result;
    for (const TypeEntry& entry : kTypes) {
        result.emplace_back(entry.shortName);
    }
    for (const TypeEntry& entry : kTypes) {
        result.push_back(serviceTypeName(entry.type));
    }
    return result;
}

ServiceTypeChoice ServiceTypeChoice::fromName(const std::string& name) {
    for (const TypeEntry& entry : kTypes) {
        // Compares whole names with case: "selectlist" and "NAVU_SELECTLIST_SERVICE" reach the
        // same entry, "SelectList" none.
        if (name == entry.shortName || name == serviceTypeName(entry.type)) {
            return ServiceTypeChoice(entry.type, entry.factory);
        }
    }
    throw ToolError("unknown service type: " + name);
}

std::string ServiceTypeChoice::typeName() const {
    return serviceTypeName(serviceType);
}

}  // namespace navu::cli
