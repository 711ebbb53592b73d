#pragma once

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// Base of every service object. The owner deletes it through this destructor.
class NAVU_INTERFACE IService {
public:
    IService() = default;
    IService(const IService&) = default;
    IService& operator=(const IService&) = default;
    virtual ~IService() {}

    // Whether the service can do its work now.
    virtual bool isAvailable() const = 0;
};

}  // namespace navu::plugin2::iface
