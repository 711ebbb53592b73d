#pragma once

#include <cstddef>

#include "plugin2/iface/IPrintIdentifier.h"
#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// Walks the fields of print data once, in print order. The identifiers it
// yields belong to the print data and stay valid while the data is unchanged.
class NAVU_INTERFACE IPrintDatenIterator {
public:
    IPrintDatenIterator() = default;
    IPrintDatenIterator(const IPrintDatenIterator&) = default;
    IPrintDatenIterator& operator=(const IPrintDatenIterator&) = default;
    virtual ~IPrintDatenIterator() {}

    // Whether next will yield another field.
    virtual bool hasNext() const = 0;
    // The identifier of the next field; null after the last one.
    virtual const IPrintIdentifier* next() = 0;
    // Starts the walk again at the first field.
    virtual void reset() = 0;
    // The number of fields the walk covers.
    virtual std::size_t getAnzahl() const = 0;
};

}  // namespace navu::plugin2::iface
