/*
 * Takes one plugin library through load, protocol query, initialisation, symbol lookup, trial
 * calls and unload, and packs the outcome into a CBOR report. A single ProbeFacts carries results
 * from step to step: the names and patterns gathered during initialisation decide what is looked
 * up, and the lookup decides which factories are called. What the plugin's functions throw is
 * caught at the call and stored, so the probe can go on to the unload. Before a factory is called,
 * a key is guessed from the service's pattern and confirmed by the library's competence check.
 */
#include "tools/doctor/PluginProbe.h"

#include <algorithm>
#include <exception>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/RegexService.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "toolkit/LibraryResidence.h"
#include "toolkit/LibrarySymbols.h"
#include "toolkit/Logger.h"
#include "toolkit/PathFunctions.h"
#include "toolkit/SharedLib.h"
#include "tools/doctor/AnnouncementRecorder.h"
#include "tools/doctor/NameDistance.h"
#include "tools/probe/LibraryLogCapture.h"

namespace navu::cli {

namespace {

namespace iface = navu::plugin2::iface;

// A name further off than this is no typo.
constexpr std::size_t kLargestTypo = 2;
// What a library imports to register destructors of thread-local objects
// for thread exit ("__cxa_thread_atexit", "__cxa_thread_atexit_impl").
constexpr const char* kThreadExitRegistration = "__cxa_thread_atexit";

// The cast checks nothing, so the caller must name the type the exported function really has. A
// symbol that is not found stays a null pointer, which callers can test for.
template <class Function>
Function symbol(const navu::tools::SharedLib& library, const std::string& name) {
    return reinterpret_cast<Function>(library.getSymbol(name));
}

// Call it only from inside a catch block: the bare throw rethrows the exception being handled, and
// with none in flight it ends the process through std::terminate.
std::string describeCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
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
    } catch (...) {
        // Types listed before the exception are still copied below, but probePlugin sees the error
        // text and does not go on to the initialisation.
        facts.getTypesError = describeCurrentException();
    }
    for (const iface::NavuPluginVersion type : types) {
        facts.protocols.push_back(type);
    }
}

// The outcome stays notRun when the function is not exported. Otherwise the recorder writes what
// the plugin announces into the same facts, so announcements made before a failure remain there
// for the lookup that follows.
void initialize(const navu::tools::SharedLib& library, const std::string& fullPath, ProbeFacts& facts) {
    const auto initializeFunction =
        symbol<iface::NavuPlugin2InitializeFunction>(library, iface::kInitializeFunctionName);
    facts.exportsInitialize = initializeFunction != nullptr;
    if (initializeFunction == nullptr) {
        return;
    }
    AnnouncementRecorder recorder(navu::tools::getOnlyFileNameOfFullFileName(fullPath), facts);
    try {
        facts.outcome =
            initializeFunction(&recorder) ? ProbeFacts::Outcome::succeeded : ProbeFacts::Outcome::returnedFalse;
    } catch (const std::exception& error) {
        facts.outcome = ProbeFacts::Outcome::threw;
        facts.thrown = error.what();
        // Tells an exception caused by an announced pattern from one the plugin raised for reasons
        // of its own.
        facts.thrownByPattern = recorder.lastAnnouncementFailed();
    } catch (...) {
        facts.outcome = ProbeFacts::Outcome::threwNonStandard;
    }
}

// Fills in the exported flags that callFactories relies on, so it has to run first. The export
// table is read from the file at most once, and only when the first suggestion is needed.
void lookUpNamedFunctions(const navu::tools::SharedLib& library, const std::string& fullPath, ProbeFacts& facts) {
    std::vector<std::string> exported;
    bool exportsRead = false;
    const auto suggestionFor = [&](const std::string& name) {
        if (!exportsRead) {
            exported = navu::tools::LibrarySymbols::read(fullPath).exported;
            exportsRead = true;
        }
        return closestName(name, exported, kLargestTypo);
    };
    for (AnnouncedService& service : facts.services) {
        service.factoryExported = library.getSymbol(service.factoryName) != nullptr;
        // A service whose pattern does not compile is not recorded by the library, so no likely
        // name is sought for its factory.
        if (!service.factoryExported && service.patternError.empty()) {
            service.factorySuggestion = suggestionFor(service.factoryName);
        }
    }
    facts.onLoadExported = library.getSymbol(facts.onLoadName) != nullptr;
    facts.onUnloadExported = library.getSymbol(facts.onUnloadName) != nullptr;
    if (!facts.onLoadName.empty() && !facts.onLoadExported) {
        facts.onLoadSuggestion = suggestionFor(facts.onLoadName);
    }
    if (!facts.onUnloadName.empty() && !facts.onUnloadExported) {
        facts.onUnloadSuggestion = suggestionFor(facts.onUnloadName);
    }
}

// A name that is not exported is passed over here, since lookUpNamedFunctions has already noted
// it. An exception becomes text in the facts and does not stop the steps after it.
void callLifecycleFunction(const navu::tools::SharedLib& library, const std::string& name, ProbeFacts& facts) {
    const auto function = symbol<iface::NavuPluginLifecycleFunction>(library, name);
    if (function == nullptr) {
        return;
    }
    try {
        function();
    } catch (...) {
        facts.lifecycleError = "\"" + name + "\" threw: " + describeCurrentException();
    }
}

// The regex service handed to a factory function, which notes its own
// deletion: the service the factory made must delete it when it is deleted,
// to give back the use of the plugin it stands for.
class WatchedRegexService final : public navu::plugin2::RegexService {
public:
    // The flag is held by reference and must outlive this object, because the destructor writes to
    // it.
    WatchedRegexService(navu::plugin2::RegexPluginServiceDescription* description, bool& deleted)
        : RegexService(description), deleted(deleted) {}
    ~WatchedRegexService() override { deleted = true; }

    // A copy would set the shared flag when it was destroyed, although the original still existed.
    WatchedRegexService(const WatchedRegexService&) = delete;
    WatchedRegexService& operator=(const WatchedRegexService&) = delete;

private:
    bool& deleted;
};

// Calls each service factory once, as the service factory would on the
// first request for a key the pattern accepts.
void callFactories(const navu::tools::SharedLib& library, ProbeFacts& facts) {
    iface::ILogger* logger = navu::tools::Logger::getInstance("navu.plugin2");
    for (AnnouncedService& service : facts.services) {
        // Skipped services keep Call::notCalled. Past this test the factory's symbol is known to
        // exist, so the pointer fetched below is called without another null check.
        if (!service.patternError.empty() || !service.factoryExported) {
            continue;
        }
        const std::optional<std::string> key = keyAcceptedBy(service.pattern);
        if (!key) {
            service.call = AnnouncedService::Call::noKey;
            continue;
        }
        service.callKey = *key;
        const auto factory = symbol<iface::NavuServiceFactoryFunction>(library, service.factoryName);
        // The description and the flag are declared before the regex service that refers to them,
        // so they are destroyed after it when the unique_ptr still owns it at the end of the
        // round.
        navu::plugin2::RegexPluginServiceDescription description(static_cast<iface::PluginServiceType>(service.type),
                                                                 service.factoryName, service.pattern,
                                                                 service.systemCheckInfo);
        bool regexServiceDeleted = false;
        auto regexService = std::make_unique<WatchedRegexService>(&description, regexServiceDeleted);
        try {
            iface::IService* created = factory(logger, regexService.get());
            if (created == nullptr) {
                // Without a created object nobody has taken over the regex service, so the
                // unique_ptr keeps it and deletes it. The same holds when the factory throws.
                service.call = AnnouncedService::Call::null;
            } else {
                // Ownership must be given up before the delete below: a service that deletes its
                // regex service, as it should, would otherwise have it deleted a second time by
                // the unique_ptr.
                regexService.release();  // the created service owns it
                service.call = AnnouncedService::Call::object;
                delete created;
                // A regex service left behind stays with the probe, which ends soon.
                service.keepsUse = !regexServiceDeleted;
            }
        } catch (...) {
            service.call = AnnouncedService::Call::threw;
            service.callError = describeCurrentException();
        }
    }
}

}  // namespace

std::string literalBeginning(const std::string& pattern) {
    // With no special character find_first_of gives npos, and the minimum makes the whole pattern
    // the literal.
    std::size_t end = std::min(pattern.find_first_of(".[]()*+?{}|^$\\"), pattern.size());
    // The quantifier applies to the character before it, which may therefore be absent or
    // repeated. In "navu_ab*c" the first special character is "*" at 7, so the end moves back to 6
    // and "navu_a" is left.
    if (end > 0 && end < pattern.size() && std::string("*+?{").find(pattern[end]) != std::string::npos) {
        --end;
    }
    return pattern.substr(0, end);
}

// Walks the pattern once without backtracking, so the result is a guess that keyAcceptedBy has to
// check. "(?:foo|bar)_\d+" gives "foo_1": the group opener is dropped, "|" skips "bar", "\d"
// becomes "1" and "+" adds nothing.
std::string sampleKey(const std::string& pattern) {
    std::string key;
    int skippedDepth = 0;
    for (std::size_t index = 0; index < pattern.size(); ++index) {
        const char character = pattern[index];
        // Nested groups are counted so that only the parenthesis closing the current group ends
        // the skipping, and an escaped parenthesis does not count. For a "|" outside any group
        // nothing closes it, and the rest of the pattern is skipped.
        if (skippedDepth > 0) {
            if (character == '\\') {
                ++index;
            } else if (character == '(') {
                ++skippedDepth;
            } else if (character == ')') {
                --skippedDepth;
            }
            continue;
        }
        switch (character) {
            case '|': {
                // The rest of this alternative's group is skipped.
                skippedDepth = 1;
                break;
            }
            case '(':
                if (pattern.compare(index, 3, "(?:") == 0) {
                    index += 2;
                }
                break;
            case ')':
            case '^':
            case '$':
            case '*':
            case '+':
            case '?':
                break;
            case '{':
                // The count is ignored, so the atom appears once whatever the braces ask for.
                // Without a closing brace the index moves to the last character, which ends the
                // loop.
                index = std::min(pattern.find('}', index), pattern.size() - 1);
                break;
            case '.':
                key += 'x';
                break;
            case '[': {
                std::size_t position = index + 1;
                const bool negated = position < pattern.size() && pattern[position] == '^';
                if (negated) {
                    ++position;
                }
                const char first = position < pattern.size() ? pattern[position] : 'x';
                // A negated class needs a character other than its first: "[^a]" gives "x" and
                // "[^x]" gives "y". A class that begins with an escape, such as "[\d]", gives "a".
                key += negated ? (first == 'x' ? 'y' : 'x') : (first == '\\' ? 'a' : first);
                // The search starts behind the first class character, so a "]" in that place is
                // not taken for the end.
                std::size_t end = pattern.find(']', position + 1);
                index = end == std::string::npos ? pattern.size() : end;
                break;
            }
            case '\\':
                if (index + 1 < pattern.size()) {
                    // Moves past the escaped character as well, so that it is not read again as
                    // syntax: "\." adds a plain dot.
                    const char escaped = pattern[++index];
                    key += escaped == 'd' ? '1' : escaped == 'w' ? 'a' : escaped == 's' ? ' ' : escaped;
                }
                break;
            default:
                key += character;
        }
    }
    return key;
}

std::optional<std::string> keyAcceptedBy(const std::string& pattern) {
    try {
        const navu::plugin2::RegexPluginServiceDescription description(iface::NAVU_SELECTLIST_SERVICE, "", pattern, "");
        const std::string sample = sampleKey(pattern);
        if (description.checkCompetence(sample)) {
            return sample;
        }
        const std::string literal = literalBeginning(pattern);
        // Covers patterns whose counts the sample ignores. For "navu_[0-9]{4}" the sample "navu_0"
        // is too short, but the literal "navu_" with the tail "2025" fits.
        for (const char* tail : {"", "2025", "_2025", "x", "_x", "1", "_2025_x", "a_b", "_"}) {
            if (description.checkCompetence(literal + tail)) {
                return literal + tail;
            }
        }
    } catch (const std::exception&) {
        // A pattern that does not compile accepts no key; the doctor reports it as such.
    }
    return std::nullopt;
}

ProbeFacts probePlugin(const std::string& fullPath) {
    ProbeFacts facts;
    navu::tools::SharedLib library(fullPath, false);
    facts.loaded = library.load();
    // After a failed load the other fields keep their defaults, among them unloaded as true.
    if (!facts.loaded) {
        facts.loadError = library.getLastError();
        return facts;
    }
    readProtocols(library, facts);
    const bool speaksProtocol2 = std::find(facts.protocols.begin(), facts.protocols.end(),
                                           iface::NAVU_PLUGIN_VERSION_2) != facts.protocols.end();
    if (speaksProtocol2 && facts.getTypesError.empty()) {
        initialize(library, fullPath, facts);
        lookUpNamedFunctions(library, fullPath, facts);
        // Only a plugin that initialised successfully has its functions called. The factories run
        // between on-load and on-unload, and the services they make are deleted before on-unload
        // is called.
        if (facts.outcome == ProbeFacts::Outcome::succeeded) {
            callLifecycleFunction(library, facts.onLoadName, facts);
            callFactories(library, facts);
            callLifecycleFunction(library, facts.onUnloadName, facts);
        }
    }
    const std::vector<std::string> imports = navu::tools::LibrarySymbols::read(fullPath).imported;
    facts.registersThreadExit = std::any_of(imports.begin(), imports.end(), [](const std::string& name) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that covers both names of the function.
        return name.rfind(kThreadExitRegistration, 0) == 0;
    });
    facts.unloaded = library.unload();
    if (!facts.unloaded) {
        facts.unloadError = library.getLastError();
    } else {
        // Asked only after a successful unload, since a library that failed to unload is reported
        // through unloadError instead.
        facts.staysMapped = navu::tools::isLibraryResident(fullPath);
    }
    return facts;
}

namespace {

std::vector<std::uint8_t> doctorWork(const std::vector<std::string>& arguments, LibraryLogCapture& log) {
    if (arguments.size() != 1) {
        throw std::invalid_argument("the doctor's probe takes one file");
    }
    // The mark is taken before the plugin is loaded, so the report holds only what was logged from
    // then on.
    const std::size_t start = log.mark();
    const ProbeFacts facts = probePlugin(arguments.front());
    // CBOR carries the plugin's texts as they are, whereas dumping JSON text would throw on
    // invalid UTF-8.
    return nlohmann::json::to_cbor(nlohmann::json{{"facts", facts}, {"log", log.since(start)}});
}

}  // namespace

const ProbeWork kDoctorWork{"doctor", &doctorWork};

}  // namespace navu::cli
