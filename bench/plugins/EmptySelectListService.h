#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin2/iface/ISelectListService.h"

namespace navubench {

// The service the benchmark plugins hand out: available, with no entries and
// no system check information, so that a request measures the library and
// not the service. Owns the regex service it is created with.
class EmptySelectListService final : public navu::plugin2::iface::ISelectListService {
public:
    explicit EmptySelectListService(navu::plugin2::iface::IService* regexService) : regexService(regexService) {}

    bool isAvailable() const override { return true; }
    std::string getSystemCheckInfo() const override { return std::string(); }
    const navu::plugin2::iface::IService* getRegexService() const override { return regexService.get(); }
    std::vector<std::string> getEntries(const std::string&) const override { return std::vector<std::string>(); }

private:
    std::unique_ptr<navu::plugin2::iface::IService> regexService;
};

}  // namespace navubench
