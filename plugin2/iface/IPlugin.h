#pragma once

#include <string>

#include "plugin2/iface/InterfaceVisibility.h"
#include "plugin2/iface/NavuPluginVersion.h"

namespace navu::tools {
class SharedLib;
}

namespace navu::plugin2::iface {

// One registered plugin library, as the host keeps it. The slot order is part
// of the contract with separately built plugins.
class NAVU_INTERFACE IPlugin {
public:
    IPlugin() = default;
    IPlugin(const IPlugin&) = default;
    IPlugin& operator=(const IPlugin&) = default;
    virtual ~IPlugin() {}

    // The plugin protocol the record speaks.
    virtual NavuPluginVersion getVersion() const = 0;
    // The library's file name without directory.
    virtual const std::string& getName() const = 0;
    // The library handle; null before a successful initialisation.
    virtual navu::tools::SharedLib* getSharedLib() = 0;
    virtual const std::string& getProductVersion() const = 0;
    virtual const std::string& getFileVersion() const = 0;
    // Names the exported function to call after the library was loaded for a
    // first use; empty for none.
    virtual void setOnLoadFuncName(const std::string& name) = 0;
    // Names the exported function to call before the library is unloaded;
    // empty for none.
    virtual void setOnUnloadFuncName(const std::string& name) = 0;
    // Takes one use of the plugin, loading its library on the first use.
    virtual void notifyUse() = 0;
    // Gives one use back; never unloads.
    virtual void release() = 0;
    // A multi-line report of the record.
    virtual std::string toString() const = 0;
};

}  // namespace navu::plugin2::iface
