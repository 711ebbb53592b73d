#pragma once

#include <memory>
#include <string>

#include "plugin2/iface/IService.h"
#include "plugin2/sdk/RegexServiceSlots.h"

namespace navu::plugin2::sdk {

// A base for a plugin's service classes: it implements the three operations
// every service interface inherits, so that a service defines only its
// interface's own. `Interface` is one of the six service interfaces
// (ISelectListService, IFehlertextService, ...).
//
// It takes ownership of the regex service the plugin's factory function
// received and deletes it with the service: that gives back the use of the
// plugin the regex service holds, so that the host can unload the library
// once no service of it is left.
//
//   class MyLists : public PluginService<ISelectListService> {
//   public:
//       using PluginService::PluginService;
//       std::vector<std::string> getEntries(const std::string& listKey) const override;
//   };
//
//   NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
//       return new MyLists(regexService);
//   }
template <class Interface>
class PluginService : public Interface {
public:
    explicit PluginService(navu::plugin2::iface::IService* regexService) : regexService(regexService) {}

    // Always true; override for a service that can be unavailable.
    bool isAvailable() const override { return true; }

    // The system check information of the description the service was made
    // for, from the host's RegexService that every factory function
    // receives; empty for a null regex service. The undefined-behaviour
    // sanitizer's type check is off here: it would want the library's type
    // information, which the plugin does without.
#if defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    std::string
    getSystemCheckInfo() const override {
        auto* service = static_cast<RegexServiceSlots*>(regexService.get());
        return service != nullptr ? service->getInfos() : std::string();
    }

    // The regex service this service owns.
    const navu::plugin2::iface::IService* getRegexService() const override {
        return regexService.get();
    }

private:
    std::unique_ptr<navu::plugin2::iface::IService> regexService;
};

}  // namespace navu::plugin2::sdk
