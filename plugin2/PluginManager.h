#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/Plugin2Export.h"
#include "plugin2/PluginEntry.h"
#include "toolkit/ChangeObserver.h"

namespace navu::tools {
class SharedLib;
}

namespace navu::navuutil::common {
class DataStringWriter;
}

namespace navu::plugin2 {

class PluginManager;

namespace detail {
struct RegistrySteps;
// What the destruction of `manager` does, except freeing it: for a manager
// that stays allocated for calls that come too late.
void tearDownManager(PluginManager& manager);
}  // namespace detail

class PluginServiceFactory;
class PluginV2;

// Owns the plugin libraries of the process: finds them below the plugin search
// path, registers them lazily by name filters, tells its observers about every
// record it creates or gives up, follows changes of the home directory setting,
// and reports on them. The service factory creates the one manager.
// The virtual slot order is part of the contract with derived classes.
//
// Threads and calls from plugin code: every operation may be called from any
// thread. The state is kept under the library's lock, which is never held
// while plugin code, observers added with addObserver, the log sink or a
// derived class's override of a function the library calls itself run:
// the observer the manager was made with (the factory) is told under it, as
// part of the change, the others without it, from a copy of the list taken
// when the notification began. What another thread sees meanwhile is said
// at each operation. An exception an observer throws is logged at level 4
// and the notification goes on to the others. Once the factory's
// destruction has begun, every operation of another thread returns false,
// zero or empty at once. A reference returned (the search path) holds until
// the next change from any thread. A call made from plugin code or an observer while another
// operation runs is carried out, deferred or refused as stated at each
// operation; a refusal logs a level-4 message. Calls from the constructors and
// destructors of a library's statics, which run inside the loader, are
// refused the same way.
class NAVU_PLUGIN2_API PluginManager : public navu::tools::ChangeObserver {
public:
    // Which registry entries an inventory operation reports.
    enum PluginFilter : std::int32_t {
        ALL_PLUGINS = 0,         // every entry; registers everything first
        REGISTERED_PLUGINS = 1,  // every entry with a record
        LOADED_PLUGINS = 2,      // every entry whose library is loaded
        PLUGINS_IN_USE = 3       // every entry whose plugin is in use
    };

    // Name and versions of one registered plugin.
    struct PluginVersion {
        std::string name;
        std::string productVersion;
        std::string fileVersion;
    };

    // A change of "basis.home_dir" (kind 3) or a reload of all settings (kind
    // 1, empty key) destroys every record and registers the common-data plugin
    // again from the search path the settings give. Called back from plugin
    // code, it is deferred to the end of the outermost operation.
    void receiveChangeNotification(const navu::tools::ChangeNotification& notification) override;
    ~PluginManager() override;

    // The number of registry entries `filter` selects. Called back from plugin
    // code during a registration, destruction or unloading pass it registers
    // nothing first (see registerPlugins) and counts what there is.
    virtual unsigned getNumberOfPlugins(PluginFilter filter);
    // Null is ignored; an observer added twice is told twice. A notification
    // under way on another thread does not reach an observer added meanwhile.
    virtual void addObserver(IPlugin2Observer* observer);
    // Removes the first occurrence of `observer`; returns only once no other
    // thread is delivering a notification to it (a call from the observer's
    // own callback does not wait for itself), so it may be destroyed then.
    virtual void removeObserver(IPlugin2Observer* observer);
    // Stores `path` made absolute (empty stays empty); used by the next
    // registration run that finds the registry empty.
    virtual void setPluginSearchPath(const std::string& path);
    virtual const std::string& getPluginSearchPath() const;
    // Destroys every record and registers the common-data plugin again from
    // the same search path. Called back from plugin code, it is deferred to
    // the end of the outermost operation, where one reset stands for all
    // asked for meanwhile; one asked for by that deferred reset is refused.
    // A plugin another thread is registering or unloading meanwhile leaves
    // the registry at once and is given up by that thread when its step
    // ends; a record another thread is loading is deleted once that load
    // is over; services alive keep their plugins' code mapped.
    virtual void reset();
    // Registers the entries whose lower-cased file name contains the
    // lower-cased `filter` (all for an empty one), searching the directory tree
    // first when the registry is empty. False when any entry failed; failed
    // entries leave the registry. Refused (false) when called back from plugin
    // or observer code during a registration, destruction or unloading pass,
    // so an entry under registration is never registered twice. Other
    // threads' passes run meanwhile: each entry is registered by one thread,
    // without the library lock; this pass registers the selected entries
    // nobody else is registering, then waits for the others. A destruction
    // of the registry meanwhile makes it start again on the new one, a few
    // times at most.
    virtual bool registerPlugins(const std::string& filter);
    // Unloads the library of every record, last first; records stay
    // registered. One that another thread registers or unloads meanwhile is
    // left to that thread; a thread that needs a use of a plugin waits for
    // its unload, then loads it afresh. False when any library refused or failed to unload. Refused
    // (false) when called back from plugin or observer code during another
    // operation: the calling code may belong to one of these libraries.
    virtual bool unloadPluginLibraries();
    // The services of the selected plugins as a data string: per service the
    // plugin's file name, then a region of "Servicetyp", "Datenartversion" and
    // the system check entries. Called back from plugin code during a pass,
    // it reports without registering first (see registerPlugins).
    virtual std::string getInfos(PluginFilter filter);
    // Name and versions of every selected entry that holds a record, in
    // registry order; like getInfos when called back from plugin code.
    virtual std::vector<PluginVersion> getVersions(PluginFilter filter);

protected:
    friend class PluginServiceFactory;
    friend void detail::tearDownManager(PluginManager& manager);

    // Adds `observer` (unless null), registers the start-up plugins and starts
    // following the settings.
    explicit PluginManager(IPlugin2Observer* observer);

    // Derives the search path from the settings and registers the common-data plugin.
    virtual void initialize();
    // Deletes every record, last registry entry first, after telling the
    // observers; empties the registry. Always true.
    virtual bool destroyPlugins();
    // Adds the plugin library files in `dir` and below to the registry: the
    // common-data library at the front, "check*.dll" files at the end, depth
    // first, a directory's files before its subdirectories. The walk calls
    // this function through the virtual table for every subdirectory, in the
    // reader's order, so that an override sees each one and may skip it or
    // ask for others. Called outside a walk (as registerPlugins calls it for
    // the search path), the base searches the whole tree before it returns.
    // Called during a walk (by an override for a subdirectory), it only
    // queues `dir`: the walk searches it, with everything below, after the
    // override returns and before the next subdirectory, each queued
    // directory in the order of the calls. So an override's code after its
    // call of the base sees the registry without `dir`'s plugins yet. A
    // directory already searched in the same walk (reached again through a
    // link) is not searched again. The walk keeps its directories on the
    // heap: a deep tree costs no stack.
    // The library calls this function without its lock, and the walk gives
    // the lock up around each of its calls, so an override may wait for
    // other threads; it changes the registry under the lock. Meanwhile other
    // threads' registration passes of this manager wait for the walk to end
    // (an override must not wait for a thread that registers plugins of
    // this manager); the inventory operations report the registry found so
    // far. A destruction of the registry by another thread ends the walk
    // after the call in flight, and the registration pass that asked for it
    // starts again on the new registry.
    virtual void searchPluginsRecursively(const std::string& dir);
    // Creates the library handle for one file and registers it; unloads it
    // again unless it is "commonData.dll". The record (owned by the manager) or null.
    virtual PluginV2* registerPlugin(const std::string& fullFileName);
    virtual void notifyLoad(PluginV2* plugin);
    virtual void notifyUnload(PluginV2* plugin, bool destroyed);

private:
    using ServiceInfoWriter = void (*)(navu::navuutil::common::DataStringWriter&, const PluginV2&);

    void initPluginSearchPath();
    std::string collectInfos(PluginFilter filter, ServiceInfoWriter writer, unsigned& count);
    // Loads `lib`, checks its protocol entry point and initialises a record on
    // it. The record, which then owns `lib`, or null.
    PluginV2* registerPlugin(navu::tools::SharedLib* lib);

    std::list<PluginEntry> plugins;
    bool allPluginsRegistered = false;
    std::list<IPlugin2Observer*> observers;
    std::string pluginSearchPath;
    // The directories of the plugin tree that could not be read since the
    // registry was last emptied: each is logged once, not on every walk.
    std::set<std::string> unreadableDirectories;
    // What threads do to the registry and the observers without the lock.
    std::unique_ptr<detail::RegistrySteps> steps;
};

}  // namespace navu::plugin2
