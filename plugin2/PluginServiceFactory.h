#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/Plugin2Export.h"
#include "plugin2/iface/IService.h"
#include "plugin2/iface/PluginServiceType.h"

namespace navu::plugin2 {

class PluginManager;
class PluginV2;
class RegexPluginServiceDescription;

namespace detail {
class CandidateIndex;
struct ServiceRecords;
}  // namespace detail

// The library's entry point for plugin services: a process-wide single
// instance that owns the plugin manager, records the services of every plugin
// the manager registers, and creates service objects for service keys.
//
// The instance is destroyed when the library is unloaded or the process
// ends; its teardown tells every observer still added and unloads the
// plugins. On Windows, when the process ends with the library loaded, the
// teardown is skipped and logged: an observer must be removed before its own
// module (or object) goes, as the library then calls no observer and no
// plugin any more.
//
// Threads and calls from plugin code: every operation, and the deletion of
// the services it creates, may be called from any thread. The library keeps
// its state under one lock, shared with the manager, and never holds it
// while plugin code, observers or the log sink run, so such code may call
// back on the same thread or wait for other threads that call the library.
// The first getInstance is safe from several threads at once. What a second
// thread sees while a first is at work is said at each operation and in
// docs/hosting.md.
class NAVU_PLUGIN2_API PluginServiceFactory : public IPlugin2Observer {
public:
    // The single instance, constructed on the first call (which starts the
    // plugin manager and registers the common-data plugin); other threads
    // calling meanwhile wait for it. Null, after a level-4 message, while it
    // is being constructed (for plugin code called by its construction on
    // the constructing thread), in a forked child whose parent was
    // constructing it on another thread, and once its destruction at the
    // end of the process has begun; createService then returns null.
    static PluginServiceFactory* getInstance();

    PluginManager& getPluginManager();

    // A new service of interface T competent for `key`, or null. Registers
    // further plugins, selected by filters derived from the key, until a
    // competent description is found. The caller owns the result and deletes
    // it through its virtual destructor. T is one of the service interfaces
    // of the table in PluginServiceTypes.h.
    // Called back from plugin code it works as from the host, except that
    // during a registration, destruction or unloading pass its registration
    // passes are refused (so an unserved key finds nothing); called from the
    // constructors or destructors of a library's statics it is refused (null,
    // level-4 message).
    // Other threads meanwhile: the plugin's factory function runs without
    // the library lock, holding a use of its plugin, so other threads'
    // requests go on; a request waits only for another thread's load or
    // unload of the plugin it needs, and its registration passes, once they
    // registered every other entry they select, for entries other threads
    // are registering. A reset on another thread meanwhile makes it search
    // and register again, a few times at most.
    template <class T>
    static T* createService(const std::string& key);

    // In one step for other threads: from its beginning every operation of
    // theirs returns null, false or empty at once. Removes itself as
    // observer, then deletes the manager and every plugin record; with calls
    // of other threads in flight it never waits for them but leaves the
    // manager and the records allocated for them (level-2 message).
    ~PluginServiceFactory() override;

    // Records every service description of `plugin`; for a key recorded
    // already, the plugin with the higher product version wins.
    void pluginInstantiated(PluginV2* plugin) override;
    // With `destroyed` true, forgets every description of `plugin`.
    void pluginDestroyed(PluginV2* plugin, bool destroyed) override;

    PluginServiceFactory(const PluginServiceFactory&) = delete;
    PluginServiceFactory& operator=(const PluginServiceFactory&) = delete;

private:
    PluginServiceFactory();

    // Owned, and raw, so that a destruction that leaves them to calls of
    // other threads in flight keeps them reachable through this object.
    // The recorded descriptions by key, and the entries of each plugin.
    detail::ServiceRecords* records = nullptr;
    PluginManager* pluginManager = nullptr;
    // The descriptions of each searched type, listed for fast searches.
    detail::CandidateIndex* candidateIndex = nullptr;
    // Counts the changes of the map, which make every listed search stale.
    std::uint64_t serviceMapChanges = 0;
};

#define NAVU_SERVICE_TYPE_EXTERN_INSTANCE(enumerator, value, interface, shortName)                            \
    extern template NAVU_PLUGIN2_API iface::interface* PluginServiceFactory::createService<iface::interface>( \
        const std::string& key);
NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_EXTERN_INSTANCE)
#undef NAVU_SERVICE_TYPE_EXTERN_INSTANCE

}  // namespace navu::plugin2
