#pragma once

#include <string>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// Names one field of print data: its identifier and running index, and the
// form and page it is printed on. Objects of this interface are owned by the
// print data that hands them out and are never deleted through it, so it has
// no virtual destructor; the protected one keeps callers from trying.
class NAVU_INTERFACE IPrintIdentifier {
public:
    IPrintIdentifier() = default;
    IPrintIdentifier(const IPrintIdentifier&) = default;
    IPrintIdentifier& operator=(const IPrintIdentifier&) = default;

    // The identifier of the field.
    virtual std::string getKennung() const = 0;
    // The running index of the field among fields of the same identifier.
    virtual unsigned int getIndex() const = 0;
    // The form the field is printed on; empty when it is not placed.
    virtual std::string getFormular() const = 0;
    // The page of the form (from 1); 0 when the field is not placed.
    virtual unsigned int getSeite() const = 0;

protected:
    ~IPrintIdentifier() = default;
};

}  // namespace navu::plugin2::iface
