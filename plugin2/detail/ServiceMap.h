#pragma once

#include <functional>
#include <map>
#include <memory_resource>

#include "plugin2/detail/ServiceMapKey.h"

namespace navu::plugin2 {
class RegexPluginServiceDescription;
}

namespace navu::plugin2::detail {

// The descriptions the service factory recorded, by map key; a search walks
// a type's descriptions in key order. Looked up by the key's text.
using ServiceMap = std::pmr::map<ServiceMapKey, RegexPluginServiceDescription*, std::less<>>;

}  // namespace navu::plugin2::detail
