/*
 * Rebuilds registration passes from captured log messages. The reader works as a small state
 * machine: a start message opens a pass, a reading message opens an attempt for one library, and
 * the next library or the end of the pass files that attempt as registered or failed. The passes
 * are then described as text or JSON, or reduced to their failures. Messages outside an open pass
 * are ignored, so a range must contain a pass's start message for that pass to be seen.
 */
#include "tools/RegistrationPasses.h"

#include <cctype>

#include "toolkit/PathFunctions.h"

namespace navu::tool {

namespace {

// The library's own messages, which it writes for every registration.
const char* const kPassStart = "  Registriere Plugins... (";
const char* const kAllRegistered = "  Es sind bereits alle Plugins registriert";
const char* const kPassEnd = " Plugins sind registriert";
const char* const kPassFailed = "Fehler beim Registrieren der Plugins";
// Must begin the message; all that follows is taken as the library path, so the trailing space
// belongs to the text.
const char* const kReadingLibrary = "PluginManager  Lese Bibliothek: ";
const char* const kLibraryRegistered = "Plugin registriert: ";
const char* const kPluginLogger = "navu.plugin2";
constexpr int kFailureLevel = 3;

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The library message without the qualified operation name some messages
// begin with ("navu::plugin2::PluginManager::registerPlugin  ").
std::string withoutOperationName(const std::string& text) {
    if (!startsWith(text, "navu::")) {
        return text;
    }
    std::size_t end = 0;
    while (end < text.size()) {
        // isalnum is undefined for negative values, which a plain char can hold for non-ASCII
        // text, hence the cast.
        const unsigned char character = static_cast<unsigned char>(text[end]);
        if (std::isalnum(character) != 0 || character == '_' || character == '~') {
            ++end;
        } else if (text.compare(end, 2, "::") == 0) {
            end += 2;
        } else {
            break;
        }
    }
    // For "navu::plugin2::PluginManager::registerPlugin  No entry" the scan stops at the first
    // space, and skipping blanks and colons leaves "No entry". A text that is nothing but a name
    // is returned whole, so the reason does not become empty.
    const std::size_t begin = text.find_first_not_of(" :", end);
    return begin == std::string::npos ? text : text.substr(begin);
}

// Collects the messages about one library being read within a pass.
class LibraryAttempt {
public:
    explicit LibraryAttempt(std::string library) : library(std::move(library)) {}

    // Several failure messages about one library are joined with "; ". The message that the whole
    // pass failed is left out, because it says nothing about this library.
    void take(const LibraryLogMessage& message) {
        if (startsWith(message.text, kLibraryRegistered)) {
            registered = true;
        } else if (message.level >= kFailureLevel && !contains(message.text, kPassFailed)) {
            if (!reason.empty()) {
                reason += "; ";
            }
            reason += withoutOperationName(message.text);
        }
    }

    // A library without a success message counts as failed, even when no reason was logged.
    // Success wins over failure messages, whose text is then dropped.
    void finishInto(RegistrationPass& pass) const {
        if (registered) {
            pass.registered.push_back(library);
        } else {
            pass.failed.push_back(FailedRegistration{library, reason});
        }
    }

private:
    std::string library;
    bool registered = false;
    std::string reason;
};

std::string fileNames(const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths) {
        if (!names.empty()) {
            names += ", ";
        }
        names += navu::tools::getOnlyFileNameOfFullFileName(path);
    }
    return names;
}

}  // namespace

std::string RegistrationPass::describeFilter() const {
    return filter.empty() ? std::string("\"\" (every plugin)") : "\"" + filter + "\"";
}

std::string RegistrationPass::describeResult() const {
    if (allRegisteredBefore) {
        return "nothing to do: every plugin was registered before";
    }
    std::string result;
    if (!registered.empty()) {
        result = "registered " + fileNames(registered);
    }
    if (!failed.empty()) {
        std::vector<std::string> paths;
        for (const FailedRegistration& failure : failed) {
            paths.push_back(failure.library);
        }
        // One operand has to be a std::string, since two character pointers cannot be added.
        result += (result.empty() ? "" : "; ") + std::string("failed to register ") + fileNames(paths);
    }
    return result.empty() ? "no plugin registered" : result;
}

nlohmann::ordered_json RegistrationPass::toJson() const {
    // The qualified name is needed because the member toJson hides the free function of the same
    // name.
    return {{"filter", filter},
            {"registered", registered},
            {"failed", navu::tool::toJson(failed)},
            {"everyPluginRegisteredBefore", allRegisteredBefore}};
}

std::vector<RegistrationPass> readRegistrationPasses(const std::vector<LibraryLogMessage>& messages,
                                                     std::size_t from, std::size_t to) {
    std::vector<RegistrationPass> passes;
    std::optional<RegistrationPass> pass;
    std::optional<LibraryAttempt> attempt;
    const auto finishAttempt = [&]() {
        if (pass && attempt) {
            attempt->finishInto(*pass);
        }
        attempt.reset();
    };
    // The open attempt has to be filed first, while its pass still exists. The reset matters too:
    // a moved-from optional still holds a value and would look like an open pass.
    const auto finishPass = [&]() {
        finishAttempt();
        if (pass) {
            passes.push_back(std::move(*pass));
        }
        pass.reset();
    };
    for (std::size_t index = from; index < to && index < messages.size(); ++index) {
        const LibraryLogMessage& message = messages[index];
        if (message.logger != kPluginLogger) {
            continue;
        }
        const std::string& text = message.text;
        const std::size_t start = text.find(kPassStart);
        // With "  Registriere Plugins... (ESt)" the start text is 26 characters long and the
        // message 30, so the filter is the 30 - 1 - 26 = 3 characters "ESt". With "()" it is
        // empty. A pass still open at this point is closed first.
        if (start != std::string::npos && text.size() > 0 && text.back() == ')') {
            finishPass();
            pass = RegistrationPass();
            const std::size_t filterBegin = start + std::char_traits<char>::length(kPassStart);
            pass->filter = text.substr(filterBegin, text.size() - 1 - filterBegin);
        } else if (!pass) {
            continue;
        } else if (contains(text, kAllRegistered)) {
            pass->allRegisteredBefore = true;
            finishPass();
        } else if (startsWith(text, kReadingLibrary)) {
            finishAttempt();
            attempt.emplace(text.substr(std::char_traits<char>::length(kReadingLibrary)));
        } else if (contains(text, kPassEnd) || text == kPassFailed) {
            // The failure text must match exactly to end the pass; a longer message containing it
            // goes to the attempt, which ignores it.
            finishPass();
        } else if (attempt) {
            attempt->take(message);
        }
    }
    // A pass whose end message lies beyond the range is still reported, with its last library
    // judged by what was logged so far.
    finishPass();
    return passes;
}

// Keeps pass order and removes no duplicates: a library that failed in two passes is listed twice.
std::vector<FailedRegistration> failedRegistrations(const std::vector<RegistrationPass>& passes) {
    std::vector<FailedRegistration> failures;
    for (const RegistrationPass& pass : passes) {
        failures.insert(failures.end(), pass.failed.begin(), pass.failed.end());
    }
    return failures;
}

}  // namespace navu::tool

namespace navu::tool {

std::vector<FailedRegistration> failedRegistrationsSince(const LibraryLogCapture& log, std::size_t mark) {
    return failedRegistrations(readRegistrationPasses(log.messages(), mark, log.mark()));
}

void printRegistrationFailures(std::ostream& out, const std::vector<FailedRegistration>& failures) {
    if (failures.empty()) {
        return;
    }
    out << '\n'
        << (failures.size() == 1 ? std::string("1 plugin file") : std::to_string(failures.size()) + " plugin files")
        << " could not be registered (\"navuplugin2 doctor\" tells why in detail):\n";
    for (const FailedRegistration& failure : failures) {
        out << "  " << failure.library << ": " << failure.reason << '\n';
    }
}

nlohmann::ordered_json toJson(const std::vector<FailedRegistration>& failures) {
    // Created as an array so that no failures give [] rather than null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const FailedRegistration& failure : failures) {
        list.push_back({{"library", failure.library}, {"reason", failure.reason}});
    }
    return list;
}

}  // namespace navu::tool
