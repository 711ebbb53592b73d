/*
 * Writes a service type to a stream as its serviceTypeName text.
 */
#include "plugin2/detail/ServiceTypeName.h"

namespace navu::plugin2 {

std::ostream& iface::operator<<(std::ostream& stream, const PluginServiceType& type) {
    return stream << detail::serviceTypeName(type);
}

}  // namespace navu::plugin2
