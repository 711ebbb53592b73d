/*
 * Maps the short command-line names to the library's service types and factory calls. A single
 * table drives it: the list of names and the lookup both read its rows, and the lookup copies the
 * matching row into a ServiceTypeChoice.
 */
#include "tools/ServiceTypeChoice.h"

#include <sstream>

#include "plugin2/PluginServiceFactory.h"
#include "tools/ToolError.h"

namespace navu::tool {

namespace {

using navu::plugin2::PluginServiceFactory;
namespace iface = navu::plugin2::iface;

// Gives each service interface the same function signature, returning the common base pointer, so
// that the instances fit in one table.
template <class Service>
iface::IRegexPluginService* createService(const std::string& key) {
    return PluginServiceFactory::createService<Service>(key);
}

struct TypeEntry {
    const char* name;
    iface::PluginServiceType type;
    iface::IRegexPluginService* (*factory)(const std::string& key);
};

// The type and the template argument of a row must belong together: one is used to check
// competence, the other to create the service. The row order is the order of names().
const TypeEntry kTypes[] = {
    {"selectlist", iface::NAVU_SELECTLIST_SERVICE, &createService<iface::ISelectListService>},
    {"dosnar", iface::NAVU_DOSNARDATAPROCESSING_SERVICE, &createService<iface::IDosnarDataProcessingService>},
    {"finanzamt", iface::NAVU_FINANZAMTSDATEN_SERVICE, &createService<iface::IFinanzamtsdatenService>},
    {"processinginfo", iface::PROCESSINGINFO_SERVICE, &createService<iface::IProcessingInfoService>},
    {"fehlertext", iface::FEHLERTEXT_SERVICE, &createService<iface::IFehlertextService>},
    {"schemaresolver", iface::SCHEMA_RESOLVER_SERVICE, &createService<iface::ISchemaResolverService>},
};

}  // namespace

std::string serviceTypeName(iface::PluginServiceType type) {
    std::ostringstream stream;
    stream << type;
    return stream.str();
}

std::vector<std::string> ServiceTypeChoice::names() {
    std::vector<std::string> result;
    for (const TypeEntry& entry : kTypes) {
        result.emplace_back(entry.name);
    }
    return result;
}

// The comparison is exact and case-sensitive: "selectlist" is found, "SelectList" throws.
ServiceTypeChoice ServiceTypeChoice::fromName(const std::string& name) {
    for (const TypeEntry& entry : kTypes) {
        if (name == entry.name) {
            return ServiceTypeChoice(entry.name, entry.type, entry.factory);
        }
    }
    throw ToolError("unknown service type: " + name);
}

std::string ServiceTypeChoice::typeName() const {
    return serviceTypeName(serviceType);
}

}  // namespace navu::tool
