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
// the services it creates, may be called from any thread; the library runs
// them one at a time under one recursive lock, shared with the manager, so
// that a plugin's factory or on-load function may call back on the same
// thread. The first getInstance is safe from several threads at once.
class NAVU_PLUGIN2_API PluginServiceFactory : public IPlugin2Observer {
public:
    // The single instance, constructed on the first call (which starts the
    // plugin manager and registers the common-data plugin). Null, after a
    // level-4 message, while it is being constructed (for plugin code called
    // by its construction) and once its destruction at the end of the process
    // has begun; createService then returns null.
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
    template <class T>
    static T* createService(const std::string& key);

    // Removes itself as observer, then deletes the manager and every plugin record.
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

    // The recorded descriptions by key, and the entries of each plugin.
    std::unique_ptr<detail::ServiceRecords> records;
    PluginManager* pluginManager = nullptr;  // owned
    // The descriptions of each searched type, listed for fast searches.
    std::unique_ptr<detail::CandidateIndex> candidateIndex;
    // Counts the changes of the map, which make every listed search stale.
    std::uint64_t serviceMapChanges = 0;
};

#define NAVU_SERVICE_TYPE_EXTERN_INSTANCE(enumerator, value, interface, shortName)                            \
    extern template NAVU_PLUGIN2_API iface::interface* PluginServiceFactory::createService<iface::interface>( \
        const std::string& key);
NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_EXTERN_INSTANCE)
#undef NAVU_SERVICE_TYPE_EXTERN_INSTANCE

}  // namespace navu::plugin2
