#pragma once

#include <string>

#include "plugin2/iface/IService.h"

namespace navu::plugin2::iface {

// Base of the services that plugins create for a competence pattern. A plugin
// service owns the regex service it was created with (the IService its factory
// function received) and deletes it when it is itself deleted.
class NAVU_INTERFACE IRegexPluginService : public IService {
public:
    IRegexPluginService() = default;
    IRegexPluginService(const IRegexPluginService&) = default;
    IRegexPluginService& operator=(const IRegexPluginService&) = default;
    ~IRegexPluginService() override {}

    // The system check information of the description the service was made for.
    virtual std::string getSystemCheckInfo() const = 0;
    // The regex service this service was created with; still owned by this service.
    virtual const IService* getRegexService() const = 0;
};

}  // namespace navu::plugin2::iface
