#pragma once

#include <string>

#include "plugin2/iface/PluginServiceType.h"

namespace navu::plugin2::rules {

// The printed name of `type`: its enumerator's name, or "UNBEKANNT".
const char* serviceTypeName(iface::PluginServiceType type);

// The type whose printed name is `name`, compared exactly; false for a name
// that names no type ("UNBEKANNT" included).
bool serviceTypeOfName(const std::string& name, iface::PluginServiceType& type);

// Whether `value` is one of the service types of the table.
bool namesServiceType(std::int32_t value);

}  // namespace navu::plugin2::rules
