#include "plugin2/PluginServiceFactory.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginV2.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/RegexService.h"
#include "plugin2/detail/CandidateIndex.h"
#include "plugin2/detail/DescriptionPrefix.h"
#include "plugin2/detail/FunctionSymbol.h"
#include "plugin2/detail/FunctionTrace.h"
#include "plugin2/detail/LibraryLock.h"
#include "plugin2/detail/LibraryLog.h"
#include "plugin2/detail/OperationScope.h"
#include "plugin2/detail/ProcessTermination.h"
#include "plugin2/detail/RegistrySteps.h"
#include "plugin2/detail/ServiceAnchor.h"
#include "plugin2/detail/ServiceRecords.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "plugin2/rules/CompetencePattern.h"
#include "plugin2/rules/DuplicateServiceKey.h"
#include "plugin2/rules/RegistrationFilters.h"
#include "plugin2/rules/ServiceTypeName.h"
#include "toolkit/Logger.h"
#include "toolkit/detail/FastThreadLocal.h"

namespace navu::plugin2 {

using detail::FunctionTrace;
using detail::logMessage;

namespace {

using detail::EntriesByPlugin;
using detail::ServiceMap;

// What a search reads and what tells it that plugin code or another thread
// changed the map while a factory function ran.
struct SearchState {
    detail::OperationScope& operation;
    ServiceMap& serviceMap;
    detail::CandidateIndex& candidateIndex;
    const std::uint64_t& serviceMapChanges;
    const std::uint64_t& serviceMapErasures;
    // Set when entries the search stood on may be gone: it starts afresh.
    bool& searchAgain;
};

// The service type whose descriptions createService<T> searches.
template <class T>
struct ServiceTypeOf;
#define NAVU_SERVICE_TYPE_OF(enumerator, value, interface, shortName)        \
    template <>                                                              \
    struct ServiceTypeOf<iface::interface> {                                 \
        static constexpr iface::PluginServiceType kType = iface::enumerator; \
    };
NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_OF)
#undef NAVU_SERVICE_TYPE_OF

const std::string& noPluginName() {
    static const std::string& empty = *new std::string();
    return empty;
}

void indexEntry(EntriesByPlugin& entriesByPlugin, ServiceMap::iterator entry) {
    if (const PluginV2* owner = entry->second->getPlugin()) {
        entriesByPlugin.add(owner, entry);
    }
}

void unindexEntry(EntriesByPlugin& entriesByPlugin, ServiceMap::iterator entry) {
    if (const PluginV2* owner = entry->second->getPlugin()) {
        entriesByPlugin.remove(owner, entry);
    }
}

// Called under the lock, which it gives up for the plugin's factory
// function: the regex service holds a use of the plugin and its anchor, so
// the library and the description stay while other threads reset meanwhile.
// Once the function served, the lock stays given up where it can
// (OperationScope::endHoldInside): callers return the service at once,
// touching no state the lock guards.
iface::IService* instantiate(detail::OperationScope& operation, RegexPluginServiceDescription& description) {
    PluginV2* plugin = description.getPlugin();
    if (plugin == nullptr) {
        logMessage(NAVU_LOG_ERROR, "Der RegexPluginServiceDescription ist kein Plugin zugewiesen.");
        return nullptr;
    }
    if (plugin->getSharedLib() == nullptr) {
        logMessage(NAVU_LOG_ERROR, "Dem Plugin \"", plugin->getName(), "\" ist keine Bibliothek zugewiesen.");
        return nullptr;
    }
    auto regexService = std::make_unique<RegexService>(&description);
    // Taking the use may have waited for another thread's load or unload,
    // during which a reset may have given the record up.
    if (description.getPlugin() != plugin || detail::isRecordGivenUp(plugin)) {
        return nullptr;
    }
    const std::string& functionName = description.getServiceFactoryName();
    const iface::NavuServiceFactoryFunction factoryFunction =
        detail::serviceAnchorOf(*plugin)->factoryFunction(description, *plugin->getSharedLib());
    if (factoryFunction == nullptr) {
        logMessage(NAVU_LOG_ERROR, "Konnte die Funktion \"", functionName, "\" im Plugin \"", plugin->getName(),
                   "\" nicht finden.");
        return nullptr;
    }
    iface::IService* service = nullptr;
    {
        detail::ForeignCall pluginCode;
        service = factoryFunction(detail::libraryLogger(), regexService.get());
        if (service != nullptr && operation.endHoldInside(pluginCode)) {
            regexService.release();  // the new service owns it now
            return service;
        }
    }
    if (service == nullptr) {
        // The record may have gone meanwhile; the description is still there.
        const PluginV2* owner = description.getPlugin();
        logMessage(NAVU_LOG_ERROR, "Konnte konkreten Service ueber die Funktion \"", functionName, "\" im Plugin \"",
                   owner != nullptr ? owner->getName() : noPluginName(), "\" nicht instanziieren.");
        return nullptr;
    }
    regexService.release();  // the new service owns it now
    return service;
}

// The search along the map itself, from `position` on.
iface::IService* searchFrom(SearchState state, ServiceMap::iterator position, iface::PluginServiceType type,
                            const std::string& key) {
    for (auto it = position; it != state.serviceMap.end(); ++it) {
        RegexPluginServiceDescription& description = *it->second;
        if (description.getType() != type) {
            break;
        }
        if (!description.checkCompetence(key)) {
            continue;
        }
        const std::uint64_t erasuresBefore = state.serviceMapErasures;
        if (iface::IService* service = instantiate(state.operation, description)) {
            return service;
        }
        if (state.serviceMapErasures != erasuresBefore) {
            state.searchAgain = true;
            return nullptr;
        }
    }
    return nullptr;
}

iface::IService* searchService(SearchState state, iface::PluginServiceType type, const std::string& key) {
    const std::uint64_t changesBefore = state.serviceMapChanges;
    const detail::CandidateIndex::List& candidates = state.candidateIndex.listOf(state.serviceMap, type, changesBefore);
    std::size_t checksMade = 0;
    // The prefix comparison's answer for the candidate before, which its
    // neighbours with the same prefix share.
    bool previousCompared = false;
    bool previousMayBeCompetent = false;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        // A traced check writes its trace whatever it answers, so then every
        // candidate is asked itself.
        const bool traced = detail::levelEnabled(NAVU_LOG_TRACE);
        if (!traced) {
            if (!previousCompared || !candidates.sharesPrefixWithPrevious(index)) {
                previousMayBeCompetent = candidates.mayBeCompetent(index, key);
            }
            previousCompared = true;
            if (!previousMayBeCompetent) {
                continue;
            }
        } else {
            previousCompared = false;
        }
        // Most patterns that share a prefix share it with their neighbours; a
        // search whose first check answers needs nothing more.
        if (checksMade++ > 0 && index + 1 < candidates.size()) {
            candidates.prefetchCheck(index + 1);
        }
        // A copy: plugin code called below may change the map and so the list.
        const detail::CandidateIndex::Candidate candidate = candidates[index];
        // The key was accepted before the search and its prefix compared just now.
        const bool competent =
            traced ? candidate.description->checkCompetence(key)
                   : detail::DescriptionPrefix::competentBeyondPrefix(*candidate.description, key,
                                                                      state.candidateIndex.matchResults());
        if (competent) {
            const std::uint64_t erasuresBefore = state.serviceMapErasures;
            if (iface::IService* service = instantiate(state.operation, *candidate.description)) {
                return service;
            }
            if (state.serviceMapErasures != erasuresBefore) {
                // Another thread forgot services meanwhile, maybe this one.
                state.searchAgain = true;
                return nullptr;
            }
        }
        if (state.serviceMapChanges != changesBefore) {
            // The list is stale; the map entry is not gone, and the walk goes
            // on from it as a walk of the map would.
            return searchFrom(state, std::next(candidate.entry), type, key);
        }
    }
    return nullptr;
}

// A search, once more from the start where other threads forgot services
// while it ran; a few times at most, since every reset forgets some.
iface::IService* searchServiceAgainWhereNeeded(SearchState state, iface::PluginServiceType type,
                                               const std::string& key) {
    constexpr int kSearchesAtMost = 4;
    for (int search = 0; search < kSearchesAtMost; ++search) {
        state.searchAgain = false;
        if (iface::IService* service = searchService(state, type, key)) {
            return service;
        }
        if (!state.searchAgain) {
            break;
        }
    }
    return nullptr;
}

// The first service that a competent description of `type` yields, trying
// the descriptions in key order; registers further plugins by the key's
// filters while none yields one.
iface::IService* createServiceOfType(SearchState state, PluginManager& manager, iface::PluginServiceType type,
                                     const std::string& key) {
    // Refused once here rather than by every description it would be checked against.
    if (!rules::acceptsServiceKey(key)) {
        return nullptr;
    }
    if (iface::IService* service = searchServiceAgainWhereNeeded(state, type, key)) {
        return service;
    }
    // A reset on another thread while the filters registered their plugins
    // may have taken away what they found: the filters run again then, a few
    // times at most.
    constexpr int kRoundsAtMost = 4;
    for (int round = 1; round <= kRoundsAtMost; ++round) {
        const std::uint64_t erasuresBefore = state.serviceMapErasures;
        // Only a key that found nothing needs its filters.
        for (const std::string& filter : rules::registrationFilters(key)) {
            manager.registerPlugins(filter);
            if (iface::IService* service = searchServiceAgainWhereNeeded(state, type, key)) {
                return service;
            }
        }
        if (state.serviceMapErasures == erasuresBefore) {
            break;
        }
    }
    return nullptr;
}

// `unusable`: a forked child whose parent was building the instance on a
// thread the child does not have.
enum class InstanceState { unborn, underConstruction, alive, destroyed, unusable };

// Set once the instance is built and cleared when its destruction begins, so
// that a request needs no lock to find it.
std::atomic<PluginServiceFactory*> liveInstance{nullptr};
// Guarded by the library lock, like what follows.
InstanceState instanceState = InstanceState::unborn;
NAVU_FAST_THREAD_LOCAL bool constructingOnThisThread = false;
// Counts the erasures of service map entries, after which a search in
// flight cannot walk on from where it stood.
std::uint64_t serviceMapErasures = 0;

// Where the one manager lives; never destroyed.
void* managerStorage() {
    alignas(PluginManager) static unsigned char storage[sizeof(PluginManager)];
    return storage;
}

void forgetConstructionOfOtherThread() {
    if (instanceState == InstanceState::underConstruction && !constructingOnThisThread) {
        instanceState = InstanceState::unusable;
    }
}

}  // namespace

PluginServiceFactory* PluginServiceFactory::getInstance() {
    if (PluginServiceFactory* instance = liveInstance.load(std::memory_order_acquire)) {
        return instance;
    }
    // Every first call takes the lock before the static below is reached, so
    // concurrent first calls build one instance, and a call from plugin code
    // during the construction is answered here instead of waiting for itself.
    const detail::LibraryLock lock;
    static const bool kForkHandled = (detail::onForkChild(&forgetConstructionOfOtherThread), true);
    static_cast<void>(kForkHandled);
    detail::waitForLibrary(
        [] { return instanceState != InstanceState::underConstruction || constructingOnThisThread; });
    switch (instanceState) {
        case InstanceState::alive:
            return liveInstance.load(std::memory_order_relaxed);
        case InstanceState::underConstruction:
            logMessage(NAVU_LOG_ERROR,
                       "PluginServiceFactory  Die Instanz wird gerade erzeugt und ist noch nicht nutzbar.");
            return nullptr;
        case InstanceState::destroyed:
            logMessage(NAVU_LOG_ERROR, "PluginServiceFactory  Die Instanz ist bereits zerstoert.");
            return nullptr;
        case InstanceState::unusable:
            logMessage(NAVU_LOG_ERROR,
                       "PluginServiceFactory  Die Instanz wurde beim fork in einem anderen Thread erzeugt und ist "
                       "in diesem Prozess nicht nutzbar.");
            return nullptr;
        case InstanceState::unborn:
            break;
    }
    instanceState = InstanceState::underConstruction;
    constructingOnThisThread = true;
    try {
        PluginServiceFactory* instance = nullptr;
        {
            // The construction registers the common-data plugin, which runs
            // its code; other threads wait above meanwhile.
            const detail::ForeignCall construction;
            // Destroyed with the statics of the process, in the order of its construction.
            static PluginServiceFactory constructed;
            instance = &constructed;
            // The end of the process then removes the host's log sinks before it
            // destroys the factory, whose teardown logs after main has returned.
            navu::tools::Logger::removeSinksAtExit();
        }
        instanceState = InstanceState::alive;
        constructingOnThisThread = false;
        liveInstance.store(instance, std::memory_order_release);
        detail::notifyLibraryStepEnded();
        return instance;
    } catch (...) {
        instanceState = InstanceState::unborn;
        constructingOnThisThread = false;
        detail::notifyLibraryStepEnded();
        throw;
    }
}

PluginServiceFactory::PluginServiceFactory() {
    auto ownRecords = std::make_unique<detail::ServiceRecords>();
    auto ownIndex = std::make_unique<detail::CandidateIndex>();
    records = ownRecords.get();
    candidateIndex = ownIndex.get();
    // The manager's start-up already reports plugins to this factory, before
    // the field is set; nothing on that path needs it. The manager lives in
    // storage of the library's own: a thread that got it before the
    // factory's destruction may still call it afterwards, and is refused.
    pluginManager = new (managerStorage()) PluginManager(this);
    ownRecords.release();
    ownIndex.release();
}

PluginServiceFactory::~PluginServiceFactory() {
    std::size_t callsInFlight = 0;
    {
        // One step for every other thread: from here on their calls return at once.
        const detail::LibraryLock lock;
        liveInstance.store(nullptr, std::memory_order_release);
        instanceState = InstanceState::destroyed;
        callsInFlight = detail::closeLibraryForOtherThreads();
        detail::notifyLibraryStepEnded();
    }
    // At process end on Windows an observer the program never removed may be
    // destroyed already and the plugins' modules detached: the records, the
    // libraries and the manager are left to the end of the process.
    if (detail::processIsTerminating()) {
        // So may be what the host's log sinks use, and the other threads
        // were ended, perhaps inside a sink, so that removing the sinks could
        // wait for ever: the message goes straight to standard error, in the
        // logger's own form.
        if (detail::levelEnabled(NAVU_LOG_INFO)) {
            std::fputs("[2] navu.plugin2: ~PluginServiceFactory  Prozess wird beendet: Abbau uebersprungen, keine "
                       "Beobachter und Plugins mehr aufgerufen\n",
                       stderr);
        }
        return;
    }
    // Calls that got in before may still use the records and the manager:
    // they stay, since the destruction never waits for another thread.
    if (callsInFlight > 0) {
        logMessage(NAVU_LOG_INFO, "~PluginServiceFactory  ", callsInFlight,
                   " Aufrufe anderer Threads laufen noch: PluginManager, Plugins und Dienste bleiben bis zum "
                   "Prozessende bestehen");
        // This object is gone for them: a registration in flight tells it nothing more.
        const detail::LibraryLock lock;
        pluginManager->observers.remove(this);
        pluginManager->steps->owner = nullptr;
        return;
    }
    // From here on every plugin record and the libraries no service needs
    // any more are released; the manager's object stays, empty, for calls
    // of other threads that come too late.
    logMessage(NAVU_LOG_DEBUG, "~PluginServiceFactory  Deregistriere Instanz am PluginManager ...");
    pluginManager->removeObserver(this);
    // Without the library lock, which the manager's teardown takes itself
    // where it may.
    detail::tearDownManager(*pluginManager);
    const detail::LibraryLock lock;
    detail::releaseAnchorsOfEveryThread();
    records->entriesByPlugin.clear();
    records->serviceMap.clear();
    delete records;
    records = nullptr;
    delete candidateIndex;
    candidateIndex = nullptr;
    detail::unloadOrphanedLibrariesOutsideTheLock();
}

PluginManager& PluginServiceFactory::getPluginManager() {
    return *pluginManager;
}

void PluginServiceFactory::pluginInstantiated(PluginV2* plugin) {
    const detail::LibraryLock lock;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginServiceFactory::pluginInstantiated");
    if (plugin == nullptr) {
        logMessage(NAVU_LOG_ERROR, "Erzeugtes Plugin ist NULL");
        return;
    }
    ServiceMap& serviceMap = records->serviceMap;
    EntriesByPlugin& entriesByPlugin = records->entriesByPlugin;
    // One key's memory for all of the plugin's descriptions.
    std::string key;
    for (RegexPluginServiceDescription* description : plugin->getRegexPluginServiceDescriptions()) {
        rules::writeServiceMapKey(key, description->getType(), description->getRegex());
        // A reference, so that a disabled level copies no name.
        const std::string& pluginName =
            description->getPlugin() != nullptr ? description->getPlugin()->getName() : noPluginName();
        logMessage(NAVU_LOG_DEBUG, "Nehme Service mit dem Schluessel: ", key, " aus Bibliothek: ", pluginName, " auf.");
        auto position = serviceMap.lower_bound(std::string_view(key));
        if (position == serviceMap.end() || position->first.text() != key) {
            position = serviceMap.emplace_hint(position, std::piecewise_construct, std::forward_as_tuple(key),
                                               std::forward_as_tuple(description));
            indexEntry(entriesByPlugin, position);
            ++serviceMapChanges;
            continue;
        }
        logMessage(NAVU_LOG_INFO, "PluginServiceFactory  Es existiert schon eine Erweiterung mit dem Schluessel: ", key,
                   ". Nutze die Erweiterung mit der hoeheren Version.");
        PluginV2* recordedPlugin = position->second->getPlugin();
        PluginV2* newPlugin = description->getPlugin();
        if (rules::settleDuplicateKey(recordedPlugin != nullptr ? recordedPlugin->getProductVersion() : std::string(),
                                      newPlugin != nullptr ? newPlugin->getProductVersion() : std::string()) ==
            rules::DuplicateKeyOutcome::newReplacesRecorded) {
            unindexEntry(entriesByPlugin, position);
            position->second = description;
            indexEntry(entriesByPlugin, position);
            ++serviceMapChanges;
        }
    }
}

void PluginServiceFactory::pluginDestroyed(PluginV2* plugin, bool destroyed) {
    const detail::LibraryLock lock;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginServiceFactory::pluginDestroyed");
    if (!destroyed) {
        return;
    }
    if (plugin == nullptr) {
        logMessage(NAVU_LOG_ERROR, "Zu zerstoerendes Plugin ist NULL");
        return;
    }
    boost::container::small_vector<ServiceMap::iterator, 4> entries;
    records->entriesByPlugin.takeEntriesOf(plugin, entries);
    // In key order, as a walk of the whole map meets them.
    if (entries.size() > 1) {
        std::sort(entries.begin(), entries.end(),
                  [](ServiceMap::iterator left, ServiceMap::iterator right) { return left->first < right->first; });
    }
    for (const ServiceMap::iterator entry : entries) {
        // Only the message reads the plugin's record and description: with
        // its level disabled, forgetting touches the factory's memory alone.
        if (detail::levelEnabled(NAVU_LOG_DEBUG)) {
            logMessage(NAVU_LOG_DEBUG, "PluginZerstoert, loesche Service \"",
                       rules::serviceTypeName(entry->second->getType()), "\" aus Bibliothek: ", plugin->getName());
        }
        records->serviceMap.erase(entry);
        ++serviceMapChanges;
        ++serviceMapErasures;
    }
}

template <class T>
T* PluginServiceFactory::createService(const std::string& key) {
    PluginServiceFactory* factory = getInstance();
    if (factory == nullptr) {
        return nullptr;
    }
    detail::OperationScope operation;
    if (operation.isRefused()) {
        return nullptr;
    }
    if (operation.isInsideLoader()) {
        logMessage(NAVU_LOG_ERROR, "navu::plugin2::PluginServiceFactory::createService",
                   "  Aufruf abgelehnt: Er kam aus Plugincode, den die Bibliothek gerade laedt oder entlaedt.");
        return nullptr;
    }
    bool searchAgain = false;
    const SearchState state{operation,
                            factory->records->serviceMap,
                            *factory->candidateIndex,
                            factory->serviceMapChanges,
                            serviceMapErasures,
                            searchAgain};
    iface::IService* service = createServiceOfType(state, factory->getPluginManager(), ServiceTypeOf<T>::kType, key);
    if (service == nullptr) {
        return nullptr;
    }
    T* typedService = dynamic_cast<T*>(service);
    if (typedService == nullptr) {
        // Nobody else would ever delete it, and it holds a use of its plugin.
        delete service;
    }
    return typedService;
}

#define NAVU_SERVICE_TYPE_INSTANCE(enumerator, value, interface, shortName)                            \
    template NAVU_PLUGIN2_API iface::interface* PluginServiceFactory::createService<iface::interface>( \
        const std::string& key);
NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_INSTANCE)
#undef NAVU_SERVICE_TYPE_INSTANCE

}  // namespace navu::plugin2
