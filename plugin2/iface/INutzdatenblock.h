#pragma once

#include <string>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// One block of the payload of a submission.
class NAVU_INTERFACE INutzdatenblock {
public:
    INutzdatenblock() = default;
    INutzdatenblock(const INutzdatenblock&) = default;
    INutzdatenblock& operator=(const INutzdatenblock&) = default;
    virtual ~INutzdatenblock() {}

    // The payload of the block, bytes unchanged.
    virtual std::string getNutzdaten() const = 0;
};

}  // namespace navu::plugin2::iface
