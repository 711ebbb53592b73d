#pragma once

#include <string>

#include "plugin2/iface/ISettings.h"
#include "toolkit/ChangeObserver.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// A view of the process-wide product settings. Every object sees the same
// values and the same observers; a registration outlives the object it was
// made through. Initial values: the home directory from NAVU_HOME_DIR, else
// the current directory; the use-plugin-directory flag from
// NAVU_USE_PLUGIN_DIR read as a boolean, else true. Safe to use from any
// thread; the text basisHomeDir returns stays valid for the life of the
// process, also when another thread sets a new home directory.
class NAVU_TOOLS_API NavuSettings : public navu::plugin2::iface::ISettings {
public:
    NavuSettings();
    ~NavuSettings() override;

    const std::string& basisHomeDir() const override;
    bool basisUsePluginDir() const override;
    std::string basisPluginDir() const override;
    bool getSetting(const std::string& key, std::string& value) const override;

    // False for null or for an observer already registered.
    bool registerObserver(ChangeObserver* observer) const;
    // False for an observer that is not registered. Returns once no other
    // thread is notifying the observer any more, so it may then be destroyed.
    bool cancelObserver(const ChangeObserver* observer) const;

    // Stores the home directory, then notifies (kind 3, "basis.home_dir").
    void setBasisHomeDir(const std::string& dir);
    // Stores the flag, then notifies (kind 3, "basis.use_plugin_dir").
    void setBasisUsePluginDir(bool use);
    // Stores the path of the list of trusted plugin digests (setting
    // "basis.plugin_digest_list", empty at first), then notifies (kind 3).
    // Not empty, every plugin library loaded later must be listed there with
    // its SHA-256 (see DigestListVerifier); empty turns that check off.
    void setBasisPluginDigestList(const std::string& listPath);
    // Sends one notification to every registered observer, in registration
    // order, on the calling thread and without holding a lock, so observers
    // may read and change settings. What an observer throws is logged at
    // level 4 on "navu.tools" and the others are told all the same.
    void notifyObservers(int changeType, const std::string& key) const;
};

}  // namespace navu::tools
