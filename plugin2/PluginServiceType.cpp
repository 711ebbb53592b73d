#include "plugin2/rules/ServiceTypeName.h"

namespace navu::plugin2 {

std::ostream& iface::operator<<(std::ostream& stream, const PluginServiceType& type) {
    return stream << rules::serviceTypeName(type);
}

}  // namespace navu::plugin2
