#pragma once

#include <cstdint>
#include <ostream>

#include "plugin2/iface/InterfaceVisibility.h"


namespace navu::plugin2::iface {

// The service types a plugin can announce; each stands for one service
// interface. Values without an enumerator name no service type.
enum PluginServiceType : std::int32_t {
    NAVU_SELECTLIST_SERVICE = 1,            // ISelectListService
    NAVU_DOSNARDATAPROCESSING_SERVICE = 2,  // IDosnarDataProcessingService
    NAVU_FINANZAMTSDATEN_SERVICE = 3,       // IFinanzamtsdatenService
    PROCESSINGINFO_SERVICE = 4,             // IProcessingInfoService
    FEHLERTEXT_SERVICE = 5,                 // IFehlertextService
    SCHEMA_RESOLVER_SERVICE = 7             // ISchemaResolverService
};

// Writes the enumerator's name, or "UNBEKANNT" for a value without a name.
NAVU_IFACE_API std::ostream& operator<<(std::ostream& stream, const PluginServiceType& type);

}  // namespace navu::plugin2::iface
