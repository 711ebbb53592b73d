#pragma once

#include <string>

#include "plugin2/iface/IService.h"

namespace navu::plugin2::sdk {

// The slots of the host's RegexService (plugin2/RegexService.h), declared on
// the plugin's side: the host hands every service factory function its
// RegexService, and a plugin reaches getInfos through these slots without
// the library's type information, so that a plugin built on the SDK depends
// on the library only when it calls one of its functions. The slot order is
// the binary contract of RegexService; never derive from this class.
class RegexServiceSlots : public navu::plugin2::iface::IService {
public:
    // The system check information of the description the service stands for.
    virtual std::string getInfos() = 0;
};

}  // namespace navu::plugin2::sdk
