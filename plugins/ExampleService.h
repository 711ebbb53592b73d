#pragma once

#include <memory>
#include <string>

#include "plugin2/iface/PluginSdk.h"

namespace navu::examples {

// Base of the example services. It owns the regex service its factory
// function received and deletes it with itself, which gives the plugin's use
// back so that the host can unload the library once no service is left.
template <class Interface>
class ExampleService : public Interface {
public:
    explicit ExampleService(navu::plugin2::iface::IService* regexService) : regexService(regexService) {}

    bool isAvailable() const override { return true; }

    std::string getSystemCheckInfo() const override {
        auto* service = dynamic_cast<navu::plugin2::RegexService*>(regexService.get());
        return service != nullptr ? service->getInfos() : std::string();
    }

    const navu::plugin2::iface::IService* getRegexService() const override { return regexService.get(); }

private:
    std::unique_ptr<navu::plugin2::iface::IService> regexService;
};

}  // namespace navu::examples
