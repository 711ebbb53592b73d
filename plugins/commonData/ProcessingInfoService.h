/*
 * Answers a property key with its list of values from a table filled at construction, where a
 * single value is also a list of one.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plugin2/sdk/PluginSdk.h"

namespace navu::examples::commondata {

// The processing properties of the income and value-added tax returns.
class ProcessingInfoService : public navu::plugin2::sdk::PluginService<navu::plugin2::iface::IProcessingInfoService> {
public:
    explicit ProcessingInfoService(navu::plugin2::iface::IService* regexService)
        : PluginService(regexService),
          properties{{"maxDateigroesse", {"62914560"}},
                     {"pruefeSchema", {"true"}},
                     {"erlaubteHersteller", {"00001", "04711"}},
                     {"verfahren", {"ElsterErklaerung"}}} {}

    bool getProcessingValues(const std::string& key, std::vector<std::string>& values) const override {
        const auto property = properties.find(key);
        if (property == properties.end()) {
            // Returns before the output is touched, so for an unknown key the caller's vector
            // keeps its earlier contents.
            return false;
        }
        // Replaces rather than appends: after "erlaubteHersteller" the vector holds just "00001"
        // and "04711".
        values = property->second;
        return true;
    }

private:
    std::map<std::string, std::vector<std::string>> properties;
};

}  // namespace navu::examples::commondata
