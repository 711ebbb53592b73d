#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugin2/sdk/PluginSdk.h"

namespace navu::examples {

// A select-list service that answers from a table of lists, one per list key.
class ExampleSelectListService : public navu::plugin2::sdk::PluginService<navu::plugin2::iface::ISelectListService> {
public:
    using Lists = std::map<std::string, std::vector<std::string>>;

    ExampleSelectListService(navu::plugin2::iface::IService* regexService, Lists lists)
        : PluginService(regexService), lists(std::move(lists)) {}

    std::vector<std::string> getEntries(const std::string& listKey) const override {
        const auto list = lists.find(listKey);
        return list != lists.end() ? list->second : std::vector<std::string>();
    }

private:
    Lists lists;
};

}  // namespace navu::examples
