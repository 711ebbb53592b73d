#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "plugin2/iface/InterfaceVisibility.h"
#include "plugin2/iface/PluginServiceTypes.h"

namespace navu::plugin2::iface {

// The service types a plugin can announce; each stands for one service
// interface (see PluginServiceTypes.h). Values without an enumerator name no
// service type.
enum PluginServiceType : std::int32_t {
#define NAVU_SERVICE_TYPE_ENUMERATOR(enumerator, value, interface, shortName) enumerator = (value),
    NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_ENUMERATOR)
#undef NAVU_SERVICE_TYPE_ENUMERATOR
};

// The number of service types, for checks that a list covers every type.
// NOLINTNEXTLINE(bugprone-macro-parentheses): each expansion is one term of the sum.
#define NAVU_SERVICE_TYPE_ONE(enumerator, value, interface, shortName) +1
inline constexpr std::size_t kServiceTypeCount = 0 NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_ONE);
#undef NAVU_SERVICE_TYPE_ONE

// Writes the enumerator's name, or "UNBEKANNT" for a value without a name.
NAVU_IFACE_API std::ostream& operator<<(std::ostream& stream, const PluginServiceType& type);

}  // namespace navu::plugin2::iface
