/*
 * Answers a plugin's calls on its host record with constants or one borrowed string, keeping no
 * state of its own between calls.
 */
#pragma once

#include <string>

#include "plugin2/iface/IPluginV2.h"

namespace navubench {

// The least a host can hand a plugin's initialisation entry point: it answers
// the plugin's file name and forgets everything the plugin tells it.
class BaselinePluginRecord final : public navu::plugin2::iface::IPluginV2 {
public:
    // Keeps a reference and makes no copy, so the caller's string must outlive the record and must
    // not be a temporary.
    explicit BaselinePluginRecord(const std::string& fileName) : fileName(fileName) {}

    navu::plugin2::iface::NavuPluginVersion getVersion() const override {
        return navu::plugin2::iface::NAVU_PLUGIN_VERSION_2;
    }
    const std::string& getName() const override { return fileName; }
    // No loaded library stands behind this record, so code run against it must cope with a null
    // result.
    navu::tools::SharedLib* getSharedLib() override { return nullptr; }
    const std::string& getProductVersion() const override { return fileName; }
    const std::string& getFileVersion() const override { return fileName; }
    void setOnLoadFuncName(const std::string&) override {}
    void setOnUnloadFuncName(const std::string&) override {}
    void notifyUse() override {}
    void release() override {}
    std::string toString() const override { return std::string(); }
    void setVersion(const std::string&, const std::string&, const std::string&) override {}
    // Reports each registration as accepted although nothing is stored, so a plugin that stops at
    // a refusal still announces all its services.
    bool addRegexPluginServiceDescription(navu::plugin2::iface::PluginServiceType, const std::string&,
                                          const std::string&, const std::string&) override {
        return true;
    }

private:
    const std::string& fileName;
};

}  // namespace navubench
