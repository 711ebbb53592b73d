#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "plugin2/Plugin2Export.h"
#include "plugin2/iface/IPluginV2.h"
#include "toolkit/navu_fehlercode.h"

namespace navu::tools {
class SharedLib;
}

namespace navu::plugin2 {

class PluginManager;
class RegexPluginServiceDescription;
class RegexService;

class PluginV2;

namespace detail {
class ServiceAnchor;
// The anchor shared by `plugin` and every regex service built on it.
const std::shared_ptr<ServiceAnchor>& serviceAnchorOf(PluginV2& plugin);
// Deletes a record the manager gave up, or leaves that to the last thread
// that is loading or unloading its library right now, or waiting to.
void destroyRecord(PluginV2* record);
// Whether `record` was given up and waits for such a thread to be deleted.
bool isRecordGivenUp(const PluginV2* record);
}  // namespace detail

// The record of one registered plugin library that speaks plugin protocol 2:
// its versions, its services, its library handle and its current uses. Made
// and destroyed by the plugin manager; never copied. The virtual slot order is
// part of the contract with separately built plugins.
class NAVU_PLUGIN2_API PluginV2 : public iface::IPluginV2 {
public:
    // Deletes the descriptions and the library handle; notifies nobody and
    // calls no on-unload function. While services built on the record are
    // still alive, the descriptions and the library live on until the last of
    // them is deleted.
    ~PluginV2() override;

    // Always 2.
    iface::NavuPluginVersion getVersion() const override;
    const std::string& getName() const override;
    navu::tools::SharedLib* getSharedLib() override;
    const std::string& getProductVersion() const override;
    const std::string& getFileVersion() const override;
    void setOnLoadFuncName(const std::string& name) override;
    void setOnUnloadFuncName(const std::string& name) override;
    // Takes one use; the first use loads the library if needed and calls the
    // on-load function. A library file replaced or changed since the
    // registration is not loaded (level-4 message); the use is counted all
    // the same. Without a library handle nothing is counted.
    void notifyUse() override;
    // Gives one use back; the count never goes below 0 and nothing is unloaded.
    void release() override;
    std::string toString() const override;
    void setVersion(const std::string& productVersion, const std::string& fileVersion,
                    const std::string& minCoreVersion) override;
    // Adds a description of one service. A pattern holding a data-string
    // separator (0x1C to 0x1F) is refused with a level-4 message and false:
    // the inventory copies patterns into a data string.
    bool addRegexPluginServiceDescription(iface::PluginServiceType type, const std::string& serviceFactoryName,
                                          const std::string& regex, const std::string& systemCheckInfo) override;
    virtual const navu::tools::SharedLib* getSharedLib() const;

    // The announced services in announcement order; owned by this record.
    const std::list<RegexPluginServiceDescription*>& getRegexPluginServiceDescriptions() const;

    // True while a use is held and the library is loaded.
    bool isInUse() const;
    // Calls the on-unload function and unloads the library unless a use is
    // held. True when unloaded or when there is no library handle.
    bool unloadLib();

    // "navu_plugin2_initialize".
    static const std::string& getInitFunctionName();

    PluginV2(const PluginV2&) = delete;
    PluginV2& operator=(const PluginV2&) = delete;

protected:
    friend class PluginManager;
    friend const std::shared_ptr<detail::ServiceAnchor>& detail::serviceAnchorOf(PluginV2& plugin);

    // An empty record: no descriptions, no library handle, empty texts.
    PluginV2();

    // Loads `lib` if needed and lets the plugin describe itself through its
    // "navu_plugin2_initialize" entry point, then checks the versions. On
    // success the record owns `lib` (a heap object). Every failure is thrown,
    // as NavuPluginInitException or as what the plugin threw; a library this
    // call loaded is unloaded again first.
    void initialize(navu::tools::SharedLib& lib);

    // NAVU_OK when plugin and core versions fit each other, else
    // NAVU_ERR_PLUGIN_VERSION_CHECK after logging every reason at level 4.
    navu_fehlercode checkVersion() const;

private:
    std::list<RegexPluginServiceDescription*> descriptions;  // owned
    std::unique_ptr<navu::tools::SharedLib> sharedLib;
    std::string onLoadFuncName;
    std::string onUnloadFuncName;
    std::int32_t useCount = 0;
    std::string name;
    std::string fileVersion;
    std::string productVersion;
    std::string minCoreVersion;
    std::shared_ptr<detail::ServiceAnchor> serviceAnchor;
};

}  // namespace navu::plugin2
