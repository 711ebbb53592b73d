#pragma once

#include <cstdint>

namespace navu::plugin2::iface {

// Plugin protocol versions a plugin library can speak. This host acts only on 2.
enum NavuPluginVersion : std::int32_t { NAVU_PLUGIN_VERSION_1 = 1, NAVU_PLUGIN_VERSION_2 = 2 };

}  // namespace navu::plugin2::iface
