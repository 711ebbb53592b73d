/*
 * The base template takes the interface as its parameter, so one implementation of the common
 * calls stands under three unrelated interfaces. The derived classes inherit its constructor and
 * add only their own lookups, each answered from madeBy and the arguments.
 */
#pragma once

// Service implementations shared by the test plugins. Each service owns the
// regex service its factory function received and reports, through its
// entries or texts, which plugin made it, so tests can tell who served a key.

#include <memory>
#include <string>
#include <vector>

#include "plugin2/RegexService.h"
#include "plugin2/iface/IFehlertextService.h"
#include "plugin2/iface/IProcessingInfoService.h"
#include "plugin2/iface/ISelectListService.h"

namespace testplugin {

template <class Interface>
class TestServiceBase : public Interface {
public:
    // Takes ownership of the raw pointer: the caller must not delete it.
    TestServiceBase(navu::plugin2::iface::IService* regexService, std::string madeBy)
        : regexService(regexService), madeBy(std::move(madeBy)) {}

    bool isAvailable() const override { return true; }
    std::string getSystemCheckInfo() const override {
        // getInfos() belongs to the concrete class, hence the cast; a null pointer or another
        // implementation yields an empty string.
        auto* service = dynamic_cast<navu::plugin2::RegexService*>(regexService.get());
        return service != nullptr ? service->getInfos() : std::string();
    }
    // Lent, not handed over: valid only while this service lives.
    const navu::plugin2::iface::IService* getRegexService() const override { return regexService.get(); }

protected:
    std::unique_ptr<navu::plugin2::iface::IService> regexService;
    std::string madeBy;
};

class SelectListService : public TestServiceBase<navu::plugin2::iface::ISelectListService> {
public:
    using TestServiceBase::TestServiceBase;
    // The maker comes first, so front() names the plugin: "Land" asked of "checkGood" gives
    // {"checkGood", "Land"}.
    std::vector<std::string> getEntries(const std::string& listKey) const override { return {madeBy, listKey}; }
};

class FehlertextService : public TestServiceBase<navu::plugin2::iface::IFehlertextService> {
public:
    using TestServiceBase::TestServiceBase;
    bool hasFehlertext(long code) const override { return code == 1; }
    std::string getFehlertext(long code) const override { return code == 1 ? "Fehler aus " + madeBy : std::string(); }
};

class ProcessingInfoService : public TestServiceBase<navu::plugin2::iface::IProcessingInfoService> {
public:
    using TestServiceBase::TestServiceBase;
    // For any other key, values stays as the caller passed it.
    bool getProcessingValues(const std::string& key, std::vector<std::string>& values) const override {
        if (key != "madeBy") {
            return false;
        }
        values = {madeBy};
        return true;
    }
};

}  // namespace testplugin
