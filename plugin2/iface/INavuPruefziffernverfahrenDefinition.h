#pragma once

#include <string>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// One check-digit method for identifiers such as tax numbers: it computes the
// check digit of a number and tells whether a number's check digit is right.
class NAVU_INTERFACE INavuPruefziffernverfahrenDefinition {
public:
    INavuPruefziffernverfahrenDefinition() = default;
    INavuPruefziffernverfahrenDefinition(const INavuPruefziffernverfahrenDefinition&) = default;
    INavuPruefziffernverfahrenDefinition& operator=(const INavuPruefziffernverfahrenDefinition&) = default;
    virtual ~INavuPruefziffernverfahrenDefinition() {}

    // The name of the method.
    virtual std::string getVerfahrensName() const = 0;
    // The check digit of `nummerOhnePruefziffer`; empty when the method
    // cannot compute one for that text (wrong length, not digits).
    virtual std::string berechnePruefziffer(const std::string& nummerOhnePruefziffer) const = 0;
    // Whether `nummer`, check digit included, is well formed and its check digit right.
    virtual bool isGueltig(const std::string& nummer) const = 0;
};

}  // namespace navu::plugin2::iface
