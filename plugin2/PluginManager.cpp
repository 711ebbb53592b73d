#include "plugin2/PluginManager.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "plugin2/PluginV2.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/detail/FunctionSymbol.h"
#include "plugin2/detail/FunctionTrace.h"
#include "plugin2/detail/LibraryLock.h"
#include "plugin2/detail/LibraryLog.h"
#include "plugin2/detail/OperationScope.h"
#include "plugin2/detail/RegistrySteps.h"
#include "plugin2/detail/ServiceAnchor.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "plugin2/rules/PluginFileNames.h"
#include "plugin2/rules/RegistrationFilters.h"
#include "plugin2/rules/ServiceTypeName.h"
#include "toolkit/DigestListVerifier.h"
#include "toolkit/DirectoryNames.h"
#include "toolkit/LibraryVerifier.h"
#include "toolkit/NavuSettings.h"
#include "toolkit/PathFunctions.h"
#include "toolkit/SharedLib.h"
#include "util/DataStringParser.h"
#include "util/DataStringSeparators.h"
#include "util/DataStringWriter.h"
#include "util/StringConversions.h"

namespace navu::plugin2 {

using detail::FunctionTrace;
using detail::logMessage;
using navu::navuutil::common::DataStringWriter;
using navu::tools::SharedLib;
using rules::PluginFileKind;

namespace {

const std::string kPluginDirectoryName = "plugins2";
const std::string kHomeDirKey = "basis.home_dir";
const std::string kDigestListKey = "basis.plugin_digest_list";

constexpr int kChangeAllSettingsReloaded = 1;
constexpr int kChangeOneSetting = 3;

// A number in a message as toString writes it, converted only when the
// message is composed.
struct DecimalText {
    unsigned value;
};

std::ostream& operator<<(std::ostream& stream, DecimalText text) {
    return stream << navu::util::toString(text.value);
}

// "navu_plugin_get_types", made once rather than for every library registered.
const std::string& getTypesFunctionName() {
    static const std::string& text = *new std::string(iface::kGetTypesFunctionName);
    return text;
}

bool isSelected(PluginManager::PluginFilter filter, const PluginEntry& entry) {
    switch (filter) {
        case PluginManager::ALL_PLUGINS:
            return true;
        case PluginManager::REGISTERED_PLUGINS:
            return entry.plugin != nullptr;
        case PluginManager::LOADED_PLUGINS:
            return entry.plugin != nullptr && entry.plugin->getSharedLib() != nullptr &&
                   entry.plugin->getSharedLib()->isLoaded();
        case PluginManager::PLUGINS_IN_USE:
            return entry.plugin != nullptr && entry.plugin->isInUse();
    }
    return false;
}

bool isKnownFilter(PluginManager::PluginFilter filter) {
    return filter >= PluginManager::ALL_PLUGINS && filter <= PluginManager::PLUGINS_IN_USE;
}

std::string joinValues(const std::vector<std::string>& values) {
    std::string joined;
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (index > 0) {
            joined += ',';
        }
        joined += values[index];
    }
    return joined;
}

void writeServiceInfos(DataStringWriter& writer, const PluginV2& plugin) {
    for (const RegexPluginServiceDescription* description : plugin.getRegexPluginServiceDescriptions()) {
        if (description == nullptr) {
            continue;
        }
        writer.addValue(plugin.getName());
        writer.startRegion();
        writer.addKeyValue("Servicetyp", rules::serviceTypeName(description->getType()));
        writer.addKeyValue("Datenartversion", description->getRegex());
        if (!description->getSystemCheckInfo().empty()) {
            for (const auto& [key, values] :
                 navu::navuutil::common::parseDataString(description->getSystemCheckInfo())) {
                if (!key.empty()) {
                    writer.addKeyValue(key, joinValues(values));
                }
            }
        }
        writer.endRegion();
    }
}

// Makes the digest list the settings name the verifier of every plugin
// load, its paths below `searchPath`; an empty setting removes the one this
// installed, never a verifier of the host's own.
void installDigestListFromSettings(const std::string& searchPath) {
    static std::mutex* const kMutex = new std::mutex();
    static auto* const kInstalledHere = new std::shared_ptr<const navu::tools::LibraryVerifier>();
    std::string listPath;
    navu::tools::NavuSettings().getSetting(kDigestListKey, listPath);
    std::shared_ptr<const navu::tools::LibraryVerifier> replaced;
    const std::lock_guard<std::mutex> lock(*kMutex);
    if (listPath.empty()) {
        if (*kInstalledHere != nullptr && navu::tools::LibraryVerifier::installed() == *kInstalledHere) {
            navu::tools::LibraryVerifier::install(nullptr);
        }
        replaced = std::move(*kInstalledHere);
        return;
    }
    replaced = std::exchange(*kInstalledHere, std::make_shared<navu::tools::DigestListVerifier>(listPath, searchPath));
    navu::tools::LibraryVerifier::install(*kInstalledHere);
    logMessage(NAVU_LOG_INFO, "PluginManager  Pluginbibliotheken werden vor dem Laden gegen die Liste ", listPath,
               " geprueft");
}

// The search path through the virtual function, called without the library
// lock (an override is the host's code). The string is copied once the lock
// is held again: the lock guards the manager's own path against a change.
std::string searchPathOf(const PluginManager& manager) {
    const std::string* path = nullptr;
    {
        const detail::ForeignCall derivedCode;
        path = &manager.getPluginSearchPath();
    }
    return *path;
}

// What plugin code called back by the library asks for and has deferred.
enum DeferredKind { deferredReset, deferredSettingsReload };

// Registration, destruction and unloading passes this thread is in.
NAVU_FAST_THREAD_LOCAL unsigned registryPassesOnThisThread = 0;

// A pass over the registry that calls plugin or observer code, which must
// not start another pass on the same thread.
class RegistryWalk {
public:
    RegistryWalk() { ++registryPassesOnThisThread; }
    ~RegistryWalk() { --registryPassesOnThisThread; }
    RegistryWalk(const RegistryWalk&) = delete;
    RegistryWalk& operator=(const RegistryWalk&) = delete;
};

// This thread's claim of a registry entry while it lives.
class EntryClaim {
public:
    EntryClaim(detail::RegistrySteps& steps, const PluginEntry& entry) : steps(steps), entry(&entry) {
        steps.claims.push_back(detail::RegistrySteps::Claim{&entry, std::this_thread::get_id(), false, nullptr});
    }
    ~EntryClaim() { release(); }
    EntryClaim(const EntryClaim&) = delete;
    EntryClaim& operator=(const EntryClaim&) = delete;

    // Gives the claim up; true when a destruction doomed the entry meanwhile.
    bool release() {
        if (entry == nullptr) {
            return doomed;
        }
        if (detail::RegistrySteps::Claim* claim = steps.claimOf(*entry)) {
            doomed = claim->doomed;
            steps.claims.erase(steps.claims.begin() + (claim - steps.claims.data()));
        }
        entry = nullptr;
        detail::notifyLibraryStepEnded();
        return doomed;
    }

private:
    detail::RegistrySteps& steps;
    const PluginEntry* entry;
    bool doomed = false;
};

// Marks this thread as the one that walks the directory tree into the
// registry as it is now, once no other thread does: the registry fills up
// during a walk, which gives the lock up around every call of
// searchPluginsRecursively. Nests on the walking thread.
class TreeWalkMark {
public:
    explicit TreeWalkMark(detail::RegistrySteps& steps) : steps(steps) {
        detail::waitForLibrary([&] { return !steps.isWalkedByAnotherThread(); });
        const std::thread::id self = std::this_thread::get_id();
        marked = steps.walker != self || steps.walkedRegistry != steps.destructions;
        if (marked) {
            steps.walker = self;
            steps.walkedRegistry = steps.destructions;
        }
    }
    ~TreeWalkMark() {
        if (marked && steps.walker == std::this_thread::get_id()) {
            steps.walker = std::thread::id();
            detail::notifyLibraryStepEnded();
        }
    }
    TreeWalkMark(const TreeWalkMark&) = delete;
    TreeWalkMark& operator=(const TreeWalkMark&) = delete;

private:
    detail::RegistrySteps& steps;
    bool marked;
};

// Drops a doomed entry from the entries that leave the registry.
void forgetLeavingEntry(detail::RegistrySteps& steps, const PluginEntry& entry) {
    steps.leaving.remove_if([&](const PluginEntry& leaving) { return &leaving == &entry; });
}

enum class Notice { instantiated, unloading, destroyed };

const char* noticeName(Notice notice) {
    return notice == Notice::instantiated ? "pluginInstantiated" : "pluginDestroyed";
}

void tell(IPlugin2Observer& observer, PluginV2* plugin, Notice notice) {
    if (notice == Notice::instantiated) {
        observer.pluginInstantiated(plugin);
    } else {
        observer.pluginDestroyed(plugin, notice == Notice::destroyed);
    }
}

void logObserverFailure(const IPlugin2Observer& observer, Notice notice, const char* what) {
    logMessage(NAVU_LOG_ERROR, "PluginManager  Beobachter (IPlugin2Observer ", typeid(observer).name(), ") warf in ",
               noticeName(notice), " eine Ausnahme", what != nullptr ? ": " : "", what != nullptr ? what : "",
               "; die Benachrichtigung geht an die anderen weiter");
}

// Tells every observer, in the order they were added: the owner under the
// lock, every other one without it, from a snapshot of the list; one removed
// meanwhile is skipped. What an observer throws is logged and goes no further.
void deliver(const std::list<IPlugin2Observer*>& observers, detail::RegistrySteps& steps, PluginV2* plugin,
             Notice notice) {
    const detail::LibraryLock lock;
    detail::RegistrySteps::Claim* const claim = notice == Notice::instantiated ? steps.claimOfThisThread() : nullptr;
    if (claim != nullptr && claim->doomed) {
        // The registry the record was made for is gone: nobody is to see it.
        return;
    }
    const std::vector<IPlugin2Observer*> snapshot(observers.begin(), observers.end());
    const std::thread::id self = std::this_thread::get_id();
    for (IPlugin2Observer* observer : snapshot) {
        if (std::find(observers.begin(), observers.end(), observer) == observers.end()) {
            continue;
        }
        if (observer == steps.owner) {
            tell(*observer, plugin, notice);
            if (claim != nullptr) {
                claim->published = plugin;
            }
            continue;
        }
        steps.deliveries.push_back(detail::RegistrySteps::Delivery{observer, self});
        try {
            const detail::ForeignCall observerCode;
            tell(*observer, plugin, notice);
        } catch (const std::exception& error) {
            logObserverFailure(*observer, notice, error.what());
        } catch (...) {
            logObserverFailure(*observer, notice, nullptr);
        }
        steps.deliveries.erase(std::find_if(steps.deliveries.begin(), steps.deliveries.end(),
                                            [&](const detail::RegistrySteps::Delivery& delivery) {
                                                return delivery.observer == observer && delivery.thread == self;
                                            }));
        detail::notifyLibraryStepEnded();
    }
}

void logRefusal(const char* operation) {
    logMessage(NAVU_LOG_ERROR, operation,
               "  Aufruf abgelehnt: Er kam aus Plugincode, den die Bibliothek gerade ausfuehrt oder laedt.");
}

// Runs `work` now when `operation` is the outermost one; else where the
// outermost operation ends, or, where that cannot be, not at all.
void runOrDefer(detail::OperationScope& operation, const PluginManager* owner, DeferredKind kind, const char* name,
                const std::function<void()>& work) {
    if (!operation.isNested()) {
        if (operation.isInsideLoader()) {
            logRefusal(name);
            return;
        }
        work();
        return;
    }
    if (operation.defer(owner, kind, work)) {
        logMessage(NAVU_LOG_INFO, name, "  Aufruf aus Plugincode wird nach dem laufenden Aufruf ausgefuehrt.");
    } else {
        logRefusal(name);
    }
}

}  // namespace

PluginManager::PluginManager(IPlugin2Observer* observer) : steps(std::make_unique<detail::RegistrySteps>()) {
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginManager::PluginManager");
    steps->owner = observer;
    PluginManager::addObserver(observer);
    PluginManager::initialize();
    navu::tools::NavuSettings().registerObserver(this);
}

PluginManager::~PluginManager() {
    detail::tearDownManager(*this);
}

void detail::tearDownManager(PluginManager& manager) {
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginManager::~PluginManager");
    {
        const detail::LibraryLock lock;
        detail::cancelDeferredWork(&manager);
        for (const PluginEntry& entry : manager.plugins) {
            if (entry.plugin != nullptr && entry.plugin->getSharedLib() != nullptr &&
                entry.plugin->getSharedLib()->isLoaded()) {
                logMessage(NAVU_LOG_DEBUG, "Beim Entladen von NAvU sind noch Plugins registriert.");
                break;
            }
        }
    }
    // Without the library lock: cancelling waits for a notification another
    // thread is delivering to this manager, which waits for the lock.
    navu::tools::NavuSettings().cancelObserver(&manager);
    manager.PluginManager::destroyPlugins();
    // What is left holds no memory of its own, so a manager that outlives
    // its teardown costs nothing.
    const detail::LibraryLock lock;
    manager.observers.clear();
    std::string().swap(manager.pluginSearchPath);
    manager.steps.reset();
}

void PluginManager::initialize() {
    const detail::OperationScope operation;
    logMessage(NAVU_LOG_INFO, "PluginManager  Starte PluginManager");
    bool registered = false;
    {
        // Both may be overridden: the host's code runs without the library lock.
        const detail::ForeignCall derivedCode;
        initPluginSearchPath();
        registered = registerPlugins(rules::commonDataName());
    }
    if (registered) {
        logMessage(NAVU_LOG_INFO, "PluginManager  erfolgreich gestartet");
    } else {
        logMessage(NAVU_LOG_WARNING, "PluginManager  nicht erfolgreich gestartet");
    }
}

void PluginManager::initPluginSearchPath() {
    const navu::tools::NavuSettings settings;
    std::string path = settings.basisHomeDir();
    if (settings.basisUsePluginDir()) {
        path = navu::tools::concatPath(path, kPluginDirectoryName);
    }
    setPluginSearchPath(path);
}

void PluginManager::setPluginSearchPath(const std::string& path) {
    // Made absolute before the lock is taken: the toolkit may log meanwhile.
    std::string searchPath = path.empty() ? std::string() : navu::tools::getAbsolutePath(path);
    {
        const detail::LibraryLock lock;
        pluginSearchPath = searchPath;
        logMessage(NAVU_LOG_INFO, "navu::plugin2::PluginManager::setPluginSearchPath", " Pluginsuchpfad: ", "\"",
                   pluginSearchPath, "\"");
    }
    // The list's paths are below the plugin directory.
    installDigestListFromSettings(searchPath);
}

const std::string& PluginManager::getPluginSearchPath() const {
    const detail::LibraryLock lock;
    return pluginSearchPath;
}

void PluginManager::addObserver(IPlugin2Observer* observer) {
    const detail::LibraryLock lock;
    if (observer != nullptr) {
        observers.push_back(observer);
    }
}

void PluginManager::removeObserver(IPlugin2Observer* observer) {
    const detail::LibraryLock lock;
    if (observer == nullptr) {
        return;
    }
    const auto position = std::find(observers.begin(), observers.end(), observer);
    if (position == observers.end()) {
        return;
    }
    observers.erase(position);
    // The observer may be destroyed once this returns.
    if (steps) {
        detail::waitForLibrary([&] { return !steps->isDeliveredByAnotherThread(observer); });
    }
}

void PluginManager::notifyLoad(PluginV2* plugin) {
    deliver(observers, *steps, plugin, Notice::instantiated);
}

void PluginManager::notifyUnload(PluginV2* plugin, bool destroyed) {
    deliver(observers, *steps, plugin, destroyed ? Notice::destroyed : Notice::unloading);
}

void PluginManager::receiveChangeNotification(const navu::tools::ChangeNotification& notification) {
    detail::OperationScope operation;
    if (operation.isRefused()) {
        return;
    }
    if (notification.getChangeType() == kChangeOneSetting && notification.getKey() == kDigestListKey) {
        // Only later loads are verified: nothing registered needs to go.
        installDigestListFromSettings(searchPathOf(*this));
        return;
    }
    const bool homeDirChanged =
        notification.getChangeType() == kChangeOneSetting && notification.getKey() == kHomeDirKey;
    const bool allReloaded =
        notification.getChangeType() == kChangeAllSettingsReloaded && notification.getKey().empty();
    if (!homeDirChanged && !allReloaded) {
        return;
    }
    runOrDefer(operation, this, deferredSettingsReload, "navu::plugin2::PluginManager::receiveChangeNotification",
               [this] {
                   // Each call is an operation of its own and may be overridden.
                   const detail::ForeignCall derivedCode;
                   if (destroyPlugins()) {
                       initPluginSearchPath();
                       registerPlugins(rules::commonDataName());
                   }
               });
}

void PluginManager::reset() {
    detail::OperationScope operation;
    FunctionTrace trace(NAVU_LOG_INFO, "navu::plugin2::PluginManager::reset");
    if (operation.isRefused()) {
        return;
    }
    runOrDefer(operation, this, deferredReset, "navu::plugin2::PluginManager::reset", [this] {
        // Each call is an operation of its own and may be overridden.
        const detail::ForeignCall derivedCode;
        destroyPlugins();
        registerPlugins(rules::commonDataName());
    });
}

bool PluginManager::destroyPlugins() {
    const detail::OperationScope operation;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginManager::destroyPlugins");
    if (operation.isRefused()) {
        return true;
    }
    const RegistryWalk walk;
    // The registry empties at once; an entry another thread works on leaves
    // with it, and that thread gives it up when its step ends.
    std::vector<PluginV2*> records;
    for (auto it = plugins.end(); it != plugins.begin();) {
        --it;
        if (detail::RegistrySteps::Claim* claim = steps->claimOf(*it)) {
            claim->doomed = true;
            // Its services go now, before a new registry records the same
            // plugin; its registering thread tells the other observers.
            if (claim->published != nullptr &&
                std::find(observers.begin(), observers.end(), steps->owner) != observers.end()) {
                steps->owner->pluginDestroyed(claim->published, true);
            }
            steps->leaving.splice(steps->leaving.end(), plugins, it++);
            continue;
        }
        if (it->plugin != nullptr) {
            records.push_back(it->plugin);
        }
    }
    plugins.clear();
    allPluginsRegistered = false;
    unreadableDirectories.clear();
    ++steps->destructions;
    // A pass waiting for another thread's walk into the old registry goes on.
    detail::notifyLibraryStepEnded();
    for (PluginV2* record : records) {
        notifyUnload(record, true);
        detail::destroyRecord(record);
    }
    return true;
}

bool PluginManager::unloadPluginLibraries() {
    const detail::OperationScope operation;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginManager::unloadPluginLibraries");
    if (operation.isRefused()) {
        return false;
    }
    if (operation.isNested() || operation.isInsideLoader()) {
        // The plugin code that called may belong to one of these libraries.
        logRefusal("navu::plugin2::PluginManager::unloadPluginLibraries");
        return false;
    }
    const RegistryWalk walk;
    bool result = true;
    for (auto it = plugins.end(); it != plugins.begin();) {
        --it;
        // An entry another thread registers or unloads is that thread's to unload.
        if (it->plugin == nullptr || steps->claimOf(*it) != nullptr) {
            continue;
        }
        PluginV2* record = it->plugin;
        EntryClaim claim(*steps, *it);
        notifyUnload(record, false);
        if (!record->unloadLib()) {
            result = false;
        }
        if (claim.release()) {
            // Destroyed meanwhile, and so left to this thread to delete.
            notifyUnload(record, true);
            detail::destroyRecord(record);
            forgetLeavingEntry(*steps, *it);
            return result;
        }
    }
    return result;
}

namespace {

// One directory of the walk: its listing, read when the walk enters it, and
// the next of its subdirectories to hand to searchPluginsRecursively once
// the walk below the previous one is done. Never moved, so that the
// position stays valid.
struct DirectoryVisit {
    explicit DirectoryVisit(std::string path) : path(std::move(path)) {}
    DirectoryVisit(const DirectoryVisit&) = delete;
    DirectoryVisit& operator=(const DirectoryVisit&) = delete;

    void enter(navu::tools::DirectoryNames::UnreadableReport report) {
        listing.emplace(path, report);
        nextDirectory = listing->getDirectories().begin();
    }

    const std::string path;
    std::optional<const navu::tools::DirectoryNames> listing;
    std::vector<std::string_view>::const_iterator nextDirectory;
};

// The walk running on this thread, and the directories the base
// implementation was asked to search during the call of
// searchPluginsRecursively the walk makes for a subdirectory (null between
// such calls). Walks of other managers may run inside it.
struct ActiveWalk {
    const PluginManager* manager;
    std::vector<std::string>* asked;
    ActiveWalk* enclosing;
};
thread_local ActiveWalk* activeWalk = nullptr;

class ScopedActiveWalk {
public:
    explicit ScopedActiveWalk(ActiveWalk& walk) : walk(walk) { activeWalk = &walk; }
    ~ScopedActiveWalk() { activeWalk = walk.enclosing; }
    ScopedActiveWalk(const ScopedActiveWalk&) = delete;
    ScopedActiveWalk& operator=(const ScopedActiveWalk&) = delete;

private:
    ActiveWalk& walk;
};

// Adds the plugin files of one directory to the registry: the common-data
// library at the front, the others at the end.
void addPluginFiles(std::list<PluginEntry>& registry, const DirectoryVisit& directory) {
    // Such an entry cannot be reached by any path the library can build; its
    // plugins would otherwise be missing without a word.
    for (const std::string_view entry : directory.listing->getUnrepresentableEntries()) {
        logMessage(NAVU_LOG_WARNING, "navu::plugin2::PluginManager::searchPluginsRecursively",
                   "  Eintrag mit nicht darstellbarem Namen wird uebersprungen: ", directory.path, ": ", entry);
    }
    // One buffer for the names of all plugin files: most of them are too
    // long to be held without an allocation of their own.
    std::string fileName;
    for (const std::string_view name : directory.listing->getFiles()) {
        const PluginFileKind kind = rules::pluginFileKind(name);
        if (kind == PluginFileKind::none) {
            continue;
        }
        // Emptied and appended to: the buffer stays, with less work than an assign.
        fileName.clear();
        fileName.append(name);
        std::string fullFileName = navu::tools::getFullFileName(directory.path, fileName);
        if (kind == PluginFileKind::unlistable) {
            logMessage(NAVU_LOG_WARNING, "navu::plugin2::PluginManager::searchPluginsRecursively",
                       "  Plugin wird ignoriert, sein Dateiname enthaelt ein Trennzeichen des Datenstrings: ",
                       navu::navuutil::common::withVisibleSeparators(fullFileName));
            continue;
        }
        PluginEntry entry{std::move(fullFileName), navu::util::toLower(fileName)};
        if (kind == PluginFileKind::commonData) {
            registry.push_front(std::move(entry));
        } else {
            registry.push_back(std::move(entry));
        }
    }
}

}  // namespace

void PluginManager::searchPluginsRecursively(const std::string& dir) {
    if (activeWalk != nullptr && activeWalk->manager == this && activeWalk->asked != nullptr) {
        // Called by an override for a subdirectory: the walk searches it next.
        activeWalk->asked->push_back(dir);
        return;
    }
    const detail::OperationScope operation;
    if (operation.isRefused()) {
        return;
    }
    // Plugin or observer code called back from the overrides must not
    // start a registration pass over the half-walked registry.
    const RegistryWalk pass;
    const TreeWalkMark walking(*steps);
    const unsigned long registryAtStart = steps->destructions;
    // The directories the walk is in live on the heap, so that a deep tree
    // costs no stack; they are entered depth first, each directory's
    // subdirectories in the reader's order, as a recursion would.
    std::deque<DirectoryVisit> visits;
    // The directories entered, so that a tree that reaches itself through a
    // link is searched once.
    std::set<navu::tools::DirectoryIdentity> searchedDirectories;
    ActiveWalk walk{this, nullptr, activeWalk};
    const ScopedActiveWalk scopedWalk(walk);
    std::vector<std::string> asked;
    visits.emplace_back(dir);
    while (!visits.empty()) {
        DirectoryVisit& current = visits.back();
        if (!current.listing) {
            logMessage(NAVU_LOG_INFO, "navu::plugin2::PluginManager::searchPluginsRecursively",
                       "  Suche nach Plugins im Verzeichnis: ", current.path);
            const bool reported = unreadableDirectories.count(current.path) > 0;
            current.enter(reported ? navu::tools::DirectoryNames::UnreadableReport::quiet
                                   : navu::tools::DirectoryNames::UnreadableReport::logged);
            const std::optional<navu::tools::DirectoryIdentity>& identity = current.listing->getIdentity();
            if (!identity) {
                unreadableDirectories.insert(current.path);
            }
            if (identity && !searchedDirectories.insert(*identity).second) {
                logMessage(NAVU_LOG_INFO, "navu::plugin2::PluginManager::searchPluginsRecursively",
                           "  Verzeichnis wurde bereits durchsucht: ", current.path);
                visits.pop_back();
            } else {
                addPluginFiles(plugins, current);
            }
            continue;
        }
        if (current.nextDirectory != current.listing->getDirectories().end()) {
            const std::string name(*current.nextDirectory++);
            // Through the virtual table, so that an override sees every
            // directory; what it asks the base to search is searched next,
            // in the order it asked, each with its subtree.
            // Without the library lock: an override is the host's code.
            asked.clear();
            walk.asked = &asked;
            {
                const std::string subdirectory = navu::tools::getFullFileName(current.path, name);
                const detail::ForeignCall derivedCode;
                searchPluginsRecursively(subdirectory);
            }
            walk.asked = nullptr;
            if (steps->destructions != registryAtStart) {
                // Another thread destroyed the registry meanwhile; the pass
                // that asked for this walk starts again on the new one.
                return;
            }
            for (auto it = asked.rbegin(); it != asked.rend(); ++it) {
                visits.emplace_back(std::move(*it));
            }
            continue;
        }
        logMessage(NAVU_LOG_INFO, "navu::plugin2::PluginManager::searchPluginsRecursively", "  ",
                   static_cast<unsigned>(plugins.size()), " Plugins gefunden");
        visits.pop_back();
    }
}

bool PluginManager::registerPlugins(const std::string& filter) {
    const detail::OperationScope operation;
    if (operation.isRefused()) {
        return false;
    }
    if (registryPassesOnThisThread > 0 || operation.isInsideLoader()) {
        // A nested pass would register again the entry under registration,
        // or change the registry under the walk that called the plugin.
        logRefusal("navu::plugin2::PluginManager::registerPlugins");
        return false;
    }
    const RegistryWalk walk;
    const auto registerOnce = [&]() -> bool {
        const unsigned long destructionsAtStart = steps->destructions;
        {
            // Waits for another thread's walk, whose registry is not complete yet.
            const TreeWalkMark walking(*steps);
            if (plugins.empty()) {
                const std::string searchPath = searchPathOf(*this);
                if (!searchPath.empty()) {
                    // Without the library lock: an override is the host's code.
                    const detail::ForeignCall derivedCode;
                    searchPluginsRecursively(searchPath);
                }
            }
        }
        if (steps->destructions != destructionsAtStart) {
            // Destroyed by another thread during the walk: the pass starts again.
            return true;
        }
        logMessage(NAVU_LOG_INFO, "navu::plugin2::PluginManager::registerPlugins", "  Registriere Plugins... (", filter,
                   ")");
        if (allPluginsRegistered) {
            logMessage(NAVU_LOG_INFO, "navu::plugin2::PluginManager::registerPlugins",
                       "  Es sind bereits alle Plugins registriert");
            return true;
        }
        const std::string lowerFilter = navu::util::toLower(filter);
        bool result = true;
        // Selected entries that other threads register: waited for once this
        // thread has registered every other one.
        std::vector<const PluginEntry*> registeredElsewhere;
        for (auto it = plugins.begin(); it != plugins.end();) {
            if (it->plugin != nullptr || !rules::filterSelects(lowerFilter, it->lowerFileName)) {
                ++it;
                continue;
            }
            if (steps->claimOf(*it) != nullptr) {
                registeredElsewhere.push_back(&*it);
                ++it;
                continue;
            }
            // Registered without the lock: the loader, the plugin's entry points
            // and the observers run meanwhile.
            EntryClaim claim(*steps, *it);
            PluginV2* record = nullptr;
            try {
                const detail::ForeignCall registration;
                record = registerPlugin(it->fullFileName);
            } catch (const std::bad_alloc&) {
                // The entry stays: with memory back it may well register.
                if (claim.release()) {
                    forgetLeavingEntry(*steps, *it);
                }
                throw;
            } catch (...) {
                // Left in place, the file would throw again in every later run
                // and keep the entries behind it from ever being registered.
                if (claim.release()) {
                    forgetLeavingEntry(*steps, *it);
                } else {
                    plugins.erase(it);
                }
                throw;
            }
            if (claim.release()) {
                // The registry was destroyed meanwhile; the record goes with it.
                if (record != nullptr) {
                    notifyUnload(record, true);
                    detail::destroyRecord(record);
                }
                forgetLeavingEntry(*steps, *it);
                return result;
            }
            if (record != nullptr) {
                it->plugin = record;
                ++it;
            } else {
                it = plugins.erase(it);
                result = false;
            }
        }
        if (!registeredElsewhere.empty()) {
            detail::waitForLibrary([&] { return !steps->isClaimedByAnotherThread(registeredElsewhere); });
        }
        if (steps->destructions != destructionsAtStart) {
            // The registry counted below is not the one this pass walked.
            return result;
        }
        if (!result) {
            logMessage(NAVU_LOG_WARNING, "Fehler beim Registrieren der Plugins");
            return false;
        }
        const auto count =
            static_cast<unsigned>(std::count_if(plugins.begin(), plugins.end(),
                                                [](const PluginEntry& entry) { return entry.plugin != nullptr; }));
        allPluginsRegistered = count == plugins.size() || filter.empty();
        logMessage(NAVU_LOG_INFO, "navu::plugin2::PluginManager::registerPlugins", "  ", DecimalText{count},
                   " Plugins sind registriert");
        return true;
    };
    // A destruction by another thread meanwhile replaces the registry the
    // pass walked: the pass starts again on the new one, a few times at most.
    constexpr int kPassesAtMost = 4;
    for (int pass = 1;; ++pass) {
        const unsigned long destructionsBefore = steps->destructions;
        const bool result = registerOnce();
        if (steps->destructions == destructionsBefore || pass == kPassesAtMost) {
            return result;
        }
    }
}

PluginV2* PluginManager::registerPlugin(const std::string& fullFileName) {
    logMessage(NAVU_LOG_INFO, "PluginManager  Lese Bibliothek: ", fullFileName);
    auto lib = std::make_unique<SharedLib>(fullFileName, false);
    PluginV2* record = nullptr;
    bool observersKnowRecord = false;
    bool failed = false;
    bool outOfMemory = false;
    // Observers that were told about the record must hear that it goes away,
    // or they would keep pointers to its descriptions.
    auto discardRecord = [&] {
        if (record != nullptr) {
            if (observersKnowRecord) {
                notifyUnload(record, true);
            }
            detail::destroyRecord(record);
            record = nullptr;
        }
    };
    try {
        record = registerPlugin(lib.get());
        if (record != nullptr) {
            lib.release();
            observersKnowRecord = true;
            notifyLoad(record);
            if (!rules::staysLoadedAfterRegistration(record->getName())) {
                record->unloadLib();
            }
        }
    } catch (const std::bad_alloc&) {
        logMessage(NAVU_LOG_ERROR, "navu::plugin2::PluginManager::registerPlugin",
                   "  Fehler beim Registrieren des Plugins. Zu wenig Arbeitsspeicher.");
        outOfMemory = true;
    } catch (const std::exception& error) {
        const char* text = error.what();
        logMessage(NAVU_LOG_ERROR, "navu::plugin2::PluginManager::registerPlugin",
                   "  Plugin nicht registriert: ", text != nullptr ? text : "");
        failed = true;
    } catch (...) {
        // This exception passes on to the caller and may be of a type of the
        // plugin's own, so the library stays loaded until the next call.
        if (record != nullptr && record->getSharedLib() != nullptr) {
            lib = std::make_unique<SharedLib>(record->getSharedLib()->getName(), true);
        }
        discardRecord();
        detail::unloadLater(std::move(lib));
        throw;
    }
    // An exception from the plugin's on-unload function may be of a type of
    // the plugin's own, so it must be gone before discarding the record
    // unloads the library: its destructor would run in unmapped code.
    if (failed || outOfMemory) {
        discardRecord();
    }
    if (outOfMemory) {
        throw std::bad_alloc();
    }
    return record;
}

PluginV2* PluginManager::registerPlugin(SharedLib* lib) {
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginManager::registerPlugin");
    if (lib == nullptr) {
        logMessage(NAVU_LOG_ERROR, "Interner Fehler: Es wurde keine Pluginbibliothek angegeben!");
        return nullptr;
    }
    if (!lib->isLoaded() && !lib->load()) {
        logMessage(NAVU_LOG_WARNING, "Die Bibliothek ", "\"", lib->getName(), "\"",
                   " konnte nicht geladen werden: ", lib->getLastError());
        return nullptr;
    }
    auto getTypes = detail::functionSymbol<iface::NavuPluginGetTypesFunction>(*lib, getTypesFunctionName());
    if (getTypes == nullptr) {
        logMessage(NAVU_LOG_WARNING, "Einsprungpunkt ", "\"", iface::kGetTypesFunctionName, "\"", " in Bibliothek ",
                   "\"", lib->getName(), "\"", " nicht gefunden.");
        return nullptr;
    }
    std::list<iface::NavuPluginVersion> protocolVersions;
    getTypes(&protocolVersions);

    std::unique_ptr<PluginV2> record;
    for (iface::NavuPluginVersion version : protocolVersions) {
        if (version == iface::NAVU_PLUGIN_VERSION_2) {
            record.reset(new PluginV2());
            record->initialize(*lib);
            break;
        }
    }
    if (!record) {
        logMessage(NAVU_LOG_WARNING, "Die Bibliothek ", "\"", lib->getName(), "\"",
                   " unterstuetzt die Pluginversion 2 nicht");
        return nullptr;
    }
    logMessage(NAVU_LOG_INFO, "Plugin registriert: Type=2, Version=", record->getProductVersion(),
               ", Fileversion=", record->getFileVersion());
    return record.release();
}

std::string PluginManager::collectInfos(PluginFilter filter, ServiceInfoWriter writer, unsigned& count) {
    DataStringWriter dataString;
    if (filter == ALL_PLUGINS) {
        registerPlugins("");
    }
    count = 0;
    if (!isKnownFilter(filter)) {
        return dataString.getDataString();
    }
    for (const PluginEntry& entry : plugins) {
        if (!isSelected(filter, entry)) {
            continue;
        }
        if (writer != nullptr) {
            if (entry.plugin != nullptr) {
                writer(dataString, *entry.plugin);
            } else {
                logMessage(NAVU_LOG_INFO, "Das Plugin ", entry.fullFileName,
                           " ist nicht registriert. Es liegen daher keine Informationen vor.");
            }
        }
        ++count;
    }
    return dataString.getDataString();
}

unsigned PluginManager::getNumberOfPlugins(PluginFilter filter) {
    const detail::OperationScope operation;
    unsigned count = 0;
    if (operation.isRefused()) {
        return count;
    }
    collectInfos(filter, nullptr, count);
    return count;
}

std::string PluginManager::getInfos(PluginFilter filter) {
    const detail::OperationScope operation;
    unsigned count = 0;
    if (operation.isRefused()) {
        return std::string();
    }
    return collectInfos(filter, &writeServiceInfos, count);
}

std::vector<PluginManager::PluginVersion> PluginManager::getVersions(PluginFilter filter) {
    const detail::OperationScope operation;
    std::vector<PluginVersion> versions;
    if (operation.isRefused()) {
        return versions;
    }
    if (filter == ALL_PLUGINS) {
        registerPlugins("");
    }
    for (const PluginEntry& entry : plugins) {
        if (entry.plugin != nullptr && isSelected(filter, entry)) {
            versions.push_back(PluginVersion{entry.plugin->getName(), entry.plugin->getProductVersion(),
                                             entry.plugin->getFileVersion()});
        }
    }
    return versions;
}

}  // namespace navu::plugin2
