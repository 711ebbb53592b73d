/*
 * Loads a plugin library, runs its two protocol entry points and records what happened, leaving
 * the judgement to others. Data flows one way into a single ProbeFacts: the protocols decide
 * whether the initialisation runs, the recorder handed to it collects the announcements, and the
 * announced function names are then looked up. Symbols can be resolved only while the library is
 * loaded, so unloading comes last.
 */
#include "tools/PluginProbe.h"

#include <algorithm>
#include <exception>
#include <list>

#include "plugin2/iface/PluginEntryPoints.h"
#include "toolkit/LibraryResidence.h"
#include "toolkit/PathFunctions.h"
#include "toolkit/SharedLib.h"
#include "tools/AnnouncementRecorder.h"

namespace navu::tool {

namespace {

namespace iface = navu::plugin2::iface;

// The cast is unchecked, so the caller must pick the function type that fits the name. A null
// symbol stays null, which the callers test before calling.
template <class Function>
Function symbol(const navu::tools::SharedLib& library, const std::string& name) {
    return reinterpret_cast<Function>(library.getSymbol(name));
}

void readProtocols(const navu::tools::SharedLib& library, ProbeFacts& facts) {
    const auto getTypes = symbol<iface::NavuPluginGetTypesFunction>(library, iface::kGetTypesFunctionName);
    facts.exportsGetTypes = getTypes != nullptr;
    if (getTypes == nullptr) {
        return;
    }
    std::list<iface::NavuPluginVersion> types;
    try {
        getTypes(&types);
    } catch (const std::exception& error) {
        // Copied into a string, so the text stays valid after the exception is gone and the
        // library is unloaded.
        facts.getTypesError = error.what();
    } catch (...) {
        facts.getTypesError = "an exception that is not a std::exception";
    }
    // Also runs after an exception, so protocols added before the throw are still reported.
    for (const iface::NavuPluginVersion type : types) {
        facts.protocols.push_back(type);
    }
}

void initialize(const navu::tools::SharedLib& library, const std::string& fullPath, ProbeFacts& facts) {
    const auto initializeFunction =
        symbol<iface::NavuPlugin2InitializeFunction>(library, iface::kInitializeFunctionName);
    facts.exportsInitialize = initializeFunction != nullptr;
    if (initializeFunction == nullptr) {
        // The outcome stays NotRun, which tells a missing entry point from one that ran and
        // failed.
        return;
    }
    AnnouncementRecorder recorder(navu::tools::getOnlyFileNameOfFullFileName(fullPath), facts);
    try {
        facts.outcome = initializeFunction(&recorder) ? ProbeFacts::Outcome::Succeeded
                                                      : ProbeFacts::Outcome::ReturnedFalse;
    } catch (const std::exception& error) {
        facts.outcome = ProbeFacts::Outcome::Threw;
        facts.thrown = error.what();
        // Asked while the recorder still exists, to tell a pattern error that escaped from an
        // exception of the plugin's own.
        facts.thrownByPattern = recorder.lastAnnouncementFailed();
    } catch (...) {
        facts.outcome = ProbeFacts::Outcome::ThrewNonStandard;
    }
}

// Needs the names the recorder collected, so it must follow initialize. It also runs after a
// failed initialisation, for the services announced up to then.
void lookUpNamedFunctions(const navu::tools::SharedLib& library, ProbeFacts& facts) {
    for (AnnouncedService& service : facts.services) {
        service.factoryExported = library.getSymbol(service.factoryName) != nullptr;
    }
    facts.onLoadExported = library.getSymbol(facts.onLoadName) != nullptr;
    facts.onUnloadExported = library.getSymbol(facts.onUnloadName) != nullptr;
}

}  // namespace

ProbeFacts probePlugin(const std::string& fullPath) {
    ProbeFacts facts;
    navu::tools::SharedLib library(fullPath, false);
    facts.loaded = library.load();
    if (!facts.loaded) {
        facts.loadError = library.getLastError();
        // Nothing was loaded, so there is nothing to unload, and the unloading facts keep their
        // defaults.
        return facts;
    }
    readProtocols(library, facts);
    const bool speaksProtocol2 = std::find(facts.protocols.begin(), facts.protocols.end(),
                                           iface::NAVU_PLUGIN_VERSION_2) != facts.protocols.end();
    if (speaksProtocol2 && facts.getTypesError.empty()) {
        initialize(library, fullPath, facts);
        lookUpNamedFunctions(library, facts);
    }
    facts.unloaded = library.unload();
    if (!facts.unloaded) {
        facts.unloadError = library.getLastError();
    } else {
        // Asked only after a successful unload, since a library that could not be unloaded is
        // still mapped anyway.
        facts.staysMapped = navu::tools::isLibraryResident(fullPath);
    }
    return facts;
}

}  // namespace navu::tool
