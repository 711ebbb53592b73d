#pragma once

#include "plugin2/iface/PluginServiceType.h"

namespace navu::plugin2::detail {

// The printed name of `type`: its enumerator's name, or "UNBEKANNT".
const char* serviceTypeName(iface::PluginServiceType type);

}  // namespace navu::plugin2::detail
