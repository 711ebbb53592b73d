#pragma once

#include <string>

#include "plugin2/iface/IPluginV2.h"
#include "tools/doctor/ProbeFacts.h"

namespace navu::cli {

// The record a probed plugin describes itself to: it writes down what the
// plugin announces into the probe's facts and, like the library's record,
// lets the error of a pattern that does not compile leave
// addRegexPluginServiceDescription.
class AnnouncementRecorder : public navu::plugin2::iface::IPluginV2 {
public:
    AnnouncementRecorder(std::string fileName, ProbeFacts& facts);

    navu::plugin2::iface::NavuPluginVersion getVersion() const override;
    const std::string& getName() const override { return fileName; }
    // Null, as the library's record has no library handle while the plugin initialises.
    navu::tools::SharedLib* getSharedLib() override { return nullptr; }
    const std::string& getProductVersion() const override { return facts.productVersion; }
    const std::string& getFileVersion() const override { return facts.fileVersion; }
    void setOnLoadFuncName(const std::string& name) override { facts.onLoadName = name; }
    void setOnUnloadFuncName(const std::string& name) override { facts.onUnloadName = name; }
    // Uses are not counted while a plugin initialises.
    void notifyUse() override {}
    void release() override {}
    std::string toString() const override;
    void setVersion(const std::string& productVersion, const std::string& fileVersion,
                    const std::string& minCoreVersion) override;
    bool addRegexPluginServiceDescription(navu::plugin2::iface::PluginServiceType type,
                                          const std::string& serviceFactoryName, const std::string& regex,
                                          const std::string& systemCheckInfo) override;

    // Whether the last announcement's pattern failed to compile, so an
    // exception now leaving the plugin's initialisation is that error.
    bool lastAnnouncementFailed() const { return lastFailed; }

private:
    std::string fileName;
    ProbeFacts& facts;
    bool lastFailed = false;
};

}  // namespace navu::cli
