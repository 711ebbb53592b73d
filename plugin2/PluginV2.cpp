#include "plugin2/PluginV2.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/detail/FunctionSymbol.h"
#include "plugin2/detail/FunctionTrace.h"
#include "plugin2/detail/LibraryLock.h"
#include "plugin2/detail/LibraryLog.h"
#include "plugin2/detail/ServiceAnchor.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "plugin2/rules/CompetencePattern.h"
#include "plugin2/rules/VersionCheck.h"
#include "toolkit/NavuPluginInitException.h"
#include "toolkit/PathFunctions.h"
#include "toolkit/SharedLib.h"
#include "util/DataStringSeparators.h"
#include "util/NavuVersion.h"

namespace navu::plugin2 {

using detail::FunctionTrace;
using detail::logMessage;
using navu::exception::NavuPluginInitException;
using navu::tools::SharedLib;
using navu::util::NavuVersion;

namespace {

// Returns a reference in both cases, so log calls copy no text and a plugin without a library can
// still be reported.
const std::string& libraryNameOrNull(const SharedLib* library) {
    // Never destroyed, like every text a service deletion may reach.
    static const std::string& nullName = *new std::string("<NULL>");
    return library != nullptr ? library->getName() : nullName;
}

// A thread at work on a record with the library lock given up meanwhile:
// loading its library (with the on-load function), unloading it (with the
// on-unload function), or waiting for another thread's such step. Guarded
// by the lock; never destroyed.
struct RecordWork {
    const PluginV2* record;
    std::thread::id thread;
    bool stepping;
};

std::vector<RecordWork>& recordWork() {
    static auto* const kWork = new std::vector<RecordWork>();
    return *kWork;
}

// Records deleted while a thread was at work on them, deleted when the last
// such thread is done.
std::vector<PluginV2*>& recordsToDelete() {
    static auto* const kRecords = new std::vector<PluginV2*>();
    return *kRecords;
}

bool isWorkedOn(const PluginV2* record) {
    const std::vector<RecordWork>& work = recordWork();
    return std::any_of(work.begin(), work.end(), [&](const RecordWork& item) { return item.record == record; });
}

void forgetWorkOfOtherThreads() {
    std::vector<RecordWork>& work = recordWork();
    const std::thread::id self = std::this_thread::get_id();
    work.erase(std::remove_if(work.begin(), work.end(), [&](const RecordWork& item) { return item.thread != self; }),
               work.end());
}

// This thread's work on a record while it lives; called under the lock.
// The last thread at work on a record deleted meanwhile deletes it.
class WorkOnRecord {
public:
    explicit WorkOnRecord(PluginV2& record) : record(&record) {
        static const bool kForkHandled = (detail::onForkChild(&forgetWorkOfOtherThreads), true);
        static_cast<void>(kForkHandled);
        recordWork().push_back(RecordWork{&record, std::this_thread::get_id(), false});
    }
    ~WorkOnRecord() {
        std::vector<RecordWork>& work = recordWork();
        work.erase(std::find_if(work.begin(), work.end(), [&](const RecordWork& item) { return matches(item); }));
        detail::notifyLibraryStepEnded();
        std::vector<PluginV2*>& doomed = recordsToDelete();
        const auto position = std::find(doomed.begin(), doomed.end(), record);
        if (position != doomed.end() && !isWorkedOn(record)) {
            doomed.erase(position);
            delete record;
        }
    }
    WorkOnRecord(const WorkOnRecord&) = delete;
    WorkOnRecord& operator=(const WorkOnRecord&) = delete;

    // Waits until no other thread loads or unloads the record's library; a
    // step of this thread's own (an on-load function taking a use) does not
    // wait for itself. False when the record was deleted meanwhile.
    bool waitForOtherThreadsSteps() const {
        const std::thread::id self = std::this_thread::get_id();
        detail::waitForLibrary([&] {
            const std::vector<RecordWork>& work = recordWork();
            return std::none_of(work.begin(), work.end(), [&](const RecordWork& item) {
                return item.record == record && item.stepping && item.thread != self;
            });
        });
        const std::vector<PluginV2*>& doomed = recordsToDelete();
        return std::find(doomed.begin(), doomed.end(), record) == doomed.end();
    }

    // Marks the load or unload this thread takes on now; others wait for it.
    void beginStep() {
        for (RecordWork& item : recordWork()) {
            if (matches(item) && !item.stepping) {
                item.stepping = true;
                return;
            }
        }
    }

private:
    bool matches(const RecordWork& item) const {
        return item.record == record && item.thread == std::this_thread::get_id();
    }

    PluginV2* record;
};

}  // namespace

PluginV2::PluginV2() = default;

PluginV2::~PluginV2() {
    // Deleted under the lock, the record leaves its library to the end of
    // the operation, which unloads it without the lock: the loader runs the
    // library's static destructors.
    const bool deferUnload = detail::holdsLibraryLock();
    const detail::LibraryLock lock;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginV2::~PluginV2");
    if (serviceAnchor && serviceAnchor.use_count() > 1) {
        // Services still refer to the descriptions and run code of the library.
        serviceAnchor->adopt(std::move(descriptions), std::move(sharedLib));
        descriptions.clear();
    }
    for (RegexPluginServiceDescription* description : descriptions) {
        delete description;
    }
    if (deferUnload && sharedLib && sharedLib->isLoaded()) {
        detail::unloadLater(std::move(sharedLib));
    }
}

const std::string& PluginV2::getInitFunctionName() {
    // Never destroyed: a registration on another thread may still read it
    // while the statics of the process are torn down.
    static const std::string& text = *new std::string(iface::kInitializeFunctionName);
    return text;
}

iface::NavuPluginVersion PluginV2::getVersion() const {
    return iface::NAVU_PLUGIN_VERSION_2;
}

const std::string& PluginV2::getName() const {
    return name;
}

// Null until initialize has succeeded, even while the plugin's own initialize function runs. The
// factory's instantiate tests for this before it counts a use.
SharedLib* PluginV2::getSharedLib() {
    return sharedLib.get();
}

const SharedLib* PluginV2::getSharedLib() const {
    return sharedLib.get();
}

const std::string& PluginV2::getProductVersion() const {
    return productVersion;
}

const std::string& PluginV2::getFileVersion() const {
    return fileVersion;
}

// While this name is empty, notifyUse looks for no on-load function and gives no warning about a
// missing one.
void PluginV2::setOnLoadFuncName(const std::string& functionName) {
    onLoadFuncName = functionName;
}

void PluginV2::setOnUnloadFuncName(const std::string& functionName) {
    onUnloadFuncName = functionName;
}

// Stores the texts unchecked. checkVersion judges the product version and the minimum core version
// later, so both must be set before initialize reaches that check; the file version takes no part
// in it.
void PluginV2::setVersion(const std::string& newProductVersion, const std::string& newFileVersion,
                          const std::string& newMinCoreVersion) {
    productVersion = newProductVersion;
    fileVersion = newFileVersion;
    minCoreVersion = newMinCoreVersion;
}

bool PluginV2::addRegexPluginServiceDescription(iface::PluginServiceType type, const std::string& serviceFactoryName,
                                                const std::string& regex, const std::string& systemCheckInfo) {
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginV2::addRegexPluginServiceDescription");
    if (navu::navuutil::common::holdsDataStringSeparator(regex)) {
        // The inventory copies the pattern into a data string, whose
        // structure such a byte would break.
        logMessage(NAVU_LOG_ERROR, "navu::plugin2::PluginV2::addRegexPluginServiceDescription",
                   "  Dienstbeschreibung des Plugins ", name,
                   " abgelehnt, ihr Muster enthaelt ein Trennzeichen des "
                   "Datenstrings: ",
                   navu::navuutil::common::withVisibleSeparators(regex));
        return false;
    }
    // Compiling such a pattern could exhaust the stack; the plugin's other
    // services still register.
    const std::string refusal = rules::whyPatternIsRefused(regex);
    if (!refusal.empty()) {
        logMessage(NAVU_LOG_ERROR, "navu::plugin2::PluginV2::addRegexPluginServiceDescription",
                   "  Dienstbeschreibung des Plugins ", name, " abgelehnt, ", refusal);
        return false;
    }
    auto description =
        std::make_unique<RegexPluginServiceDescription>(type, serviceFactoryName, regex, systemCheckInfo);
    description->setPlugin(this);
    descriptions.push_back(description.get());
    description.release();
    return true;
}

const std::list<RegexPluginServiceDescription*>& PluginV2::getRegexPluginServiceDescriptions() const {
    return descriptions;
}

// Takes ownership of lib only on success, so lib must be an object that may be deleted. On any
// exception it stays with the caller, and it is unloaded again if this call loaded it.
void PluginV2::initialize(SharedLib& lib) {
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginV2::initialize");
    // Set before the plugin's function runs, because a description refused during that call is
    // logged with this name.
    name = navu::tools::getOnlyFileNameOfFullFileName(lib.getName());

    // Remembers who loaded the library. One that was loaded before this call is left loaded on
    // every failure path below.
    const bool loadedByThisCall = !lib.isLoaded() && lib.load();
    if (!lib.isLoaded()) {
        throw NavuPluginInitException(NAVU_ERR_PLUGIN_INIT,
                                      "Bibliothek " + lib.getName() +
                                          " konnte nicht geladen werden! Grund: " + lib.getLastError());
    }
    // An exception the plugin threw may live in the library's own code (its
    // type information, its destructor), so it must be gone before the library
    // is unloaded: a standard exception is handed on as an equal one of this
    // library.
    enum class PluginFailure { none, outOfMemory, standard };
    PluginFailure failure = PluginFailure::none;
    std::string failureText;
    try {
        auto initializeFunction =
            detail::functionSymbol<iface::NavuPlugin2InitializeFunction>(lib, getInitFunctionName());
        if (initializeFunction == nullptr) {
            throw NavuPluginInitException(NAVU_ERR_PLUGIN_INIT,
                                          "Initialisierungsfunktion \"" + getInitFunctionName() + "\" nicht gefunden.");
        }
        if (!initializeFunction(this)) {
            throw NavuPluginInitException(NAVU_ERR_PLUGIN_INIT,
                                          "Fehler im Aufruf von \"" + getInitFunctionName() + "\".");
        }
        // Must follow the initialize function, which receives this record and can set the versions
        // that are checked here.
        const navu_fehlercode versionResult = checkVersion();
        if (versionResult != NAVU_OK) {
            throw NavuPluginInitException(versionResult,
                                          "Versionspruefung der Pluginbibliothek " + lib.getName() + " fehlgeschlagen");
        }
    } catch (const NavuPluginInitException&) {
        if (loadedByThisCall) {
            lib.unload();
        }
        throw;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, from which bad_alloc
        // derives. It only notes the kind of failure, since the exception object lives until the
        // handler ends.
        failure = PluginFailure::outOfMemory;
    } catch (const std::exception& error) {
        failure = PluginFailure::standard;
        const char* text = error.what();
        // Copies the text while the exception still exists. A null text becomes an empty string,
        // as constructing a std::string from null is undefined.
        failureText = text != nullptr ? text : "";
    } catch (...) {
        if (loadedByThisCall) {
            // Nothing is known of this exception: its type may live in the
            // library, so a second handle keeps the library mapped until the
            // next call into this library.
            detail::unloadLater(std::make_unique<SharedLib>(lib.getName(), true));
            lib.unload();
        }
        throw;
    }
    // Reached after the handlers have ended and the plugin's exception is destroyed, so unloading
    // can no longer pull code away from under it.
    if (failure != PluginFailure::none) {
        if (loadedByThisCall) {
            lib.unload();
        }
        if (failure == PluginFailure::outOfMemory) {
            throw std::bad_alloc();
        }
        throw std::runtime_error(failureText);
    }
    // The last step, so a record whose initialization failed never holds a library.
    sharedLib.reset(&lib);
}

navu_fehlercode PluginV2::checkVersion() const {
    static const std::string kOperationName = "navu::plugin2::PluginV2::checkVersion";
    const rules::VersionCheck check = rules::checkPluginVersions(productVersion, minCoreVersion);
    if (check.passed()) {
        return NAVU_OK;
    }
    std::vector<std::string> messages;
    if (check.pluginVersionInvalid) {
        messages.push_back(kOperationName + ": Pluginversion nicht vorhanden oder ungueltig");
    }
    if (check.requiredCoreVersionInvalid) {
        messages.push_back(kOperationName + ": Mindestkernversion nicht angegeben oder ungueltig");
    }
    if (check.coreTooOld) {
        messages.push_back(kOperationName + ": Die NAvU-Kernbibliotheken haben die Version " +
                           check.coreVersion.toString() + ", aber die Pluginbibliothek setzt mindestens Version " +
                           check.requiredCoreVersion.toString() + " voraus");
    }
    if (check.pluginTooOld) {
        messages.push_back(kOperationName + ": Die Pluginbibliothek hat die Version " + check.pluginVersion.toString() +
                           ", aber der NAvU-Kern setzt mindestens Version " + check.minPluginVersion.toString() +
                           " voraus");
    }
    for (const std::string& message : messages) {
        logMessage(NAVU_LOG_ERROR, message);
    }
    return NAVU_ERR_PLUGIN_VERSION_CHECK;
}

bool detail::isRecordGivenUp(const PluginV2* record) {
    const std::vector<PluginV2*>& doomed = recordsToDelete();
    return std::find(doomed.begin(), doomed.end(), record) != doomed.end();
}

void detail::destroyRecord(PluginV2* record) {
    const LibraryLock lock;
    if (isWorkedOn(record)) {
        recordsToDelete().push_back(record);
        return;
    }
    delete record;
}

const std::shared_ptr<detail::ServiceAnchor>& detail::serviceAnchorOf(PluginV2& plugin) {
    if (!plugin.serviceAnchor) {
        plugin.serviceAnchor = std::make_shared<detail::ServiceAnchor>();
    }
    return plugin.serviceAnchor;
}

void PluginV2::notifyUse() {
    const detail::LibraryLock lock;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginV2::notifyUse");
    if (!sharedLib) {
        logMessage(NAVU_LOG_ERROR, "navu::plugin2::PluginV2::notifyUse", ": Fuer das Plugin ", name,
                   " ist keine Bibliothek angegeben");
        return;
    }
    // With no thread at work on any record, none loads or unloads this one:
    // a use that loads nothing and runs no plugin code (a warm request's)
    // is counted without giving the lock up, so without a step.
    const bool needsStep =
        !recordWork().empty() || (useCount == 0 && (!onLoadFuncName.empty() || !sharedLib->isLoaded()));
    std::optional<WorkOnRecord> work;
    if (needsStep) {
        work.emplace(*this);
        if (!work->waitForOtherThreadsSteps()) {
            // Given up meanwhile: counted all the same, for the release to come,
            // but nothing is loaded for a record that no longer serves.
            ++useCount;
            return;
        }
    }
    const std::string& libraryName = sharedLib->getName();
    const bool firstUse = useCount == 0;
    ++useCount;
    if (firstUse) {
        logMessage(NAVU_LOG_INFO, "PluginV2  Lade Bibliothek: ", libraryName);
    }
    if (firstUse && work) {
        // Other threads that want a use wait for the load and the on-load
        // function; the use counted keeps the library from being unloaded.
        work->beginStep();
        bool loaded = false;
        {
            const detail::ForeignCall loader;
            loaded = sharedLib->isLoaded() || sharedLib->load();
        }
        if (loaded) {
            if (!onLoadFuncName.empty()) {
                auto onLoad = detail::functionSymbol<iface::NavuPluginLifecycleFunction>(*sharedLib, onLoadFuncName);
                if (onLoad != nullptr) {
                    try {
                        const detail::ForeignCall pluginCode;
                        onLoad();
                    } catch (...) {
                        // The caller never got this use, so it must not stay counted.
                        --useCount;
                        throw;
                    }
                } else {
                    logMessage(NAVU_LOG_WARNING, "Konnte Onload-Funktion in Bibliothek: ", libraryName,
                               " nicht laden.");
                }
            }
        } else if (sharedLib->isFileChanged()) {
            // What was registered is no longer there: whatever lies there now
            // has passed neither the protocol nor the version check.
            logMessage(NAVU_LOG_ERROR, "PluginV2  Die Bibliothek ", libraryName,
                       " wurde seit ihrer Registrierung ersetzt oder veraendert und wird erst nach einer neuen "
                       "Registrierung wieder geladen");
        } else {
            logMessage(NAVU_LOG_WARNING, "Konnte Bibliothek: ", libraryName,
                       " nicht laden: ", sharedLib->getLastError());
        }
    } else if (!firstUse) {
        logMessage(NAVU_LOG_DEBUG, "Bibliothek: ", libraryName, "ist schon geladen.");
    }
    logMessage(NAVU_LOG_DEBUG, "Bibliothek: ", libraryName, ", useCount = ", useCount, ".");
}

void PluginV2::release() {
    const detail::LibraryLock lock;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginV2::release");
    if (useCount > 0) {
        --useCount;
    } else {
        logMessage(NAVU_LOG_WARNING, "PluginV2, Bibliothek: ", libraryNameOrNull(sharedLib.get()),
                   ": Ungueltiger Referenzzaehler: ", useCount);
    }
    if (detail::levelEnabled(NAVU_LOG_DEBUG)) {
        logMessage(NAVU_LOG_DEBUG, "Bibliothek: ", libraryNameOrNull(sharedLib.get()), ", useCount = ", useCount, ".");
    }
}

bool PluginV2::isInUse() const {
    const detail::LibraryLock lock;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginV2::isInUse");
    return useCount > 0 && sharedLib && sharedLib->isLoaded();
}

bool PluginV2::unloadLib() {
    const detail::LibraryLock lock;
    FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::PluginV2::unloadLib");
    if (!sharedLib) {
        logMessage(NAVU_LOG_ERROR, "navu::plugin2::PluginV2::unloadLib", ": Fuer das Plugin ", name,
                   " ist keine Bibliothek angegeben");
        return true;
    }
    WorkOnRecord work(*this);
    if (!work.waitForOtherThreadsSteps()) {
        return true;
    }
    const std::string& libraryName = sharedLib->getName();
    if (useCount != 0) {
        logMessage(NAVU_LOG_INFO, "PluginV2  Bibliothek ", libraryName,
                   " soll entladen werden, wird aber noch benutzt. Zaehlerstand: ", useCount);
        return false;
    }
    if (serviceAnchor && serviceAnchor.use_count() > 1) {
        // Threads that deleted the last services may still run the library's code.
        detail::releaseAnchorThisThreadLeft(serviceAnchor.get(), *sharedLib);
        if (serviceAnchor.use_count() > 1) {
            serviceAnchor->keepMapped(*sharedLib);
        }
    }
    if (serviceAnchor) {
        serviceAnchor->forgetFactoryFunctions();
    }
    // A thread that wants a use meanwhile waits for the unload, then loads afresh.
    work.beginStep();
    if (!onUnloadFuncName.empty()) {
        auto onUnload = detail::functionSymbol<iface::NavuPluginLifecycleFunction>(*sharedLib, onUnloadFuncName);
        if (onUnload != nullptr) {
            const detail::ForeignCall pluginCode;
            onUnload();
        } else {
            logMessage(NAVU_LOG_WARNING, "Konnte OnUnload-Funktion in Bibliothek ", libraryName, " nicht laden.");
        }
    }
    bool unloaded = false;
    {
        const detail::ForeignCall loader;
        unloaded = sharedLib->unload();
    }
    if (!unloaded) {
        logMessage(NAVU_LOG_WARNING, "Konnte Bibliothek ", libraryName, " nicht entladen: ", sharedLib->getLastError());
        return false;
    }
    return true;
}

std::string PluginV2::toString() const {
    // Keyed by the numeric type, so the lines come out in ascending order of that value. Two
    // descriptions of one type and one of another give two lines, ending in ": 2" and ": 1".
    std::map<int, unsigned> countsByType;
    for (const RegexPluginServiceDescription* description : descriptions) {
        ++countsByType[static_cast<int>(description->getType())];
    }
    std::ostringstream stream;
    // The classic locale keeps the counts free of digit grouping, whatever global locale the
    // program has set: 1234 stays "1234".
    stream.imbue(std::locale::classic());
    stream << "Typ:                  PluginV2\n"
           << "Name:                 " << name << "\n"
           << "Produktversion:       " << productVersion << "\n"
           << "Dateiversion:         " << fileVersion << "\n"
           << "Bibliothek:           " << libraryNameOrNull(sharedLib.get()) << "\n"
           << "Registrierte Dienste: \n";
    for (const auto& [type, count] : countsByType) {
        // Cast back to the enumeration so that its stream operator writes the type's name instead
        // of a number.
        stream << static_cast<iface::PluginServiceType>(type) << ": " << count << "\n";
    }
    return stream.str();
}

}  // namespace navu::plugin2
