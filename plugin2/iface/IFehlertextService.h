#pragma once

#include <string>

#include "plugin2/iface/IRegexPluginService.h"

namespace navu::plugin2::iface {

// Texts for error codes (service type FEHLERTEXT_SERVICE).
class NAVU_INTERFACE IFehlertextService : public IRegexPluginService {
public:
    IFehlertextService() = default;
    IFehlertextService(const IFehlertextService&) = default;
    IFehlertextService& operator=(const IFehlertextService&) = default;
    ~IFehlertextService() override {}

    // Whether the service knows a text for `code`.
    virtual bool hasFehlertext(long code) const = 0;
    // The text for `code`; empty when the service knows none.
    virtual std::string getFehlertext(long code) const = 0;
};

}  // namespace navu::plugin2::iface
