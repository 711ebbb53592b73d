#include "plugin2/detail/ServiceTypeName.h"

namespace navu::plugin2 {

const char* detail::serviceTypeName(iface::PluginServiceType type) {
    switch (type) {
        case iface::NAVU_SELECTLIST_SERVICE: return "NAVU_SELECTLIST_SERVICE";
        case iface::NAVU_DOSNARDATAPROCESSING_SERVICE: return "NAVU_DOSNARDATAPROCESSING_SERVICE";
        case iface::NAVU_FINANZAMTSDATEN_SERVICE: return "NAVU_FINANZAMTSDATEN_SERVICE";
        case iface::PROCESSINGINFO_SERVICE: return "PROCESSINGINFO_SERVICE";
        case iface::FEHLERTEXT_SERVICE: return "FEHLERTEXT_SERVICE";
        case iface::SCHEMA_RESOLVER_SERVICE: return "SCHEMA_RESOLVER_SERVICE";
    }
    return "UNBEKANNT";
}

std::ostream& iface::operator<<(std::ostream& stream, const PluginServiceType& type) {
    return stream << detail::serviceTypeName(type);
}

}  // namespace navu::plugin2
