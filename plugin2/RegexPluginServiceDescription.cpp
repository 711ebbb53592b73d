#include "plugin2/RegexPluginServiceDescription.h"

#include <array>
#include <cstring>
#include <mutex>
#include <optional>

#include <boost/xpressive/xpressive_dynamic.hpp>

#include "plugin2/PluginV2.h"
#include "plugin2/detail/DescriptionPrefix.h"
#include "plugin2/detail/FunctionTrace.h"
#include "plugin2/detail/LowerCaseTable.h"
#include "plugin2/rules/CompetencePattern.h"

namespace navu::plugin2 {

namespace xpressive = boost::xpressive;

namespace {

// Letters, digits and the underscore, by byte value: the characters of a
// pattern that match only themselves.
constexpr std::array<bool, 256> kPlainLiterals = [] {
    std::array<bool, 256> plain{};
    for (int character = 0; character < 256; ++character) {
        plain[static_cast<std::size_t>(character)] = (character >= 'a' && character <= 'z') ||
                                                     (character >= 'A' && character <= 'Z') ||
                                                     (character >= '0' && character <= '9') || character == '_';
    }
    return plain;
}();

bool isPlainLiteral(char character) {
    return kPlainLiterals[static_cast<unsigned char>(character)];
}

bool isQuantifier(char character) {
    return character == '*' || character == '+' || character == '?' || character == '{';
}

// The length of the leading letters, digits and underscores of `pattern`,
// which every key it matches begins with; a quantifier after the last one
// makes that one optional. An alternation anywhere may offer keys without
// them: no prefix.
std::size_t literalPrefixLength(const std::string& pattern) {
    const char* const text = pattern.data();
    const std::size_t size = pattern.size();
    if (std::memchr(text, '|', size) != nullptr) {
        return 0;
    }
    std::size_t length = 0;
    while (length < size && isPlainLiteral(text[length])) {
        ++length;
    }
    if (length > 0 && length < size && isQuantifier(text[length])) {
        --length;
    }
    return length;
}

// True when `pattern` is its literal prefix and ".*".
bool prefixDecidesAlone(const std::string& pattern, std::size_t prefixLength) {
    return pattern.size() == prefixLength + 2 && pattern[prefixLength] == '.' && pattern[prefixLength + 1] == '*';
}

// Compares as the compiled pattern's literals do: both sides lower-cased with
// the pattern's locale.
bool beginsWith(const std::string& key, const std::string& prefix, const std::ctype<char>& caseFolding) {
    const std::size_t length = prefix.size();
    if (key.size() < length) {
        return false;
    }
    const char* const keyText = key.data();
    const char* const prefixText = prefix.data();
    for (std::size_t index = 0; index < length; ++index) {
        // Equal bytes need no folding, so most compare without a call.
        if (keyText[index] != prefixText[index] &&
            caseFolding.tolower(keyText[index]) != caseFolding.tolower(prefixText[index])) {
            return false;
        }
    }
    return true;
}

// A check of `pattern` exceeded its bounds: no answer, so not competent.
[[gnu::cold]] bool reportAbandoned(const std::string& pattern, const PluginV2* plugin) {
    detail::logMessage(NAVU_LOG_ERROR, "Die Kompetenzpruefung mit dem Muster \"", pattern, "\" des Plugins \"",
                       plugin != nullptr ? plugin->getName() : std::string(),
                       "\" ueberschreitet ihre Grenzen und wird abgebrochen; der Service wird nicht mehr geprueft.");
    return false;
}

// What a check of `pattern` that did not refuse the key answers.
bool competentBy(rules::CompetenceOutcome outcome, const std::string& pattern, const PluginV2* plugin) {
    switch (outcome) {
        case rules::CompetenceOutcome::competent:
            return true;
        case rules::CompetenceOutcome::notCompetent:
        case rules::CompetenceOutcome::keyRefused:
            return false;
        case rules::CompetenceOutcome::abandoned:
            break;
    }
    return reportAbandoned(pattern, plugin);
}

// The engine's answer within the bounds of a competence check.
[[gnu::noinline]] bool engineFindsCompetent(const rules::CompetencePattern& compiled, const std::string& key,
                                            const std::string& pattern, const PluginV2* plugin) {
    if (compiled.wasAbandoned()) {
        return false;
    }
    const rules::CompetenceOutcome outcome = compiled.check(key);
    if (outcome == rules::CompetenceOutcome::keyRefused) {
        // Refused with its message, which the check itself does not write.
        rules::acceptsServiceKey(key);
        return false;
    }
    return competentBy(outcome, pattern, plugin);
}

}  // namespace

struct RegexPluginServiceDescription::SharedPattern {
    // Provided, so that making one does not first zero the room of the pattern.
    SharedPattern() {}

    std::once_flag compiledOnDemand;
    std::optional<const rules::CompetencePattern> pattern;
};

RegexPluginServiceDescription::RegexPluginServiceDescription(iface::PluginServiceType type,
                                                             const std::string& serviceFactoryName,
                                                             const std::string& regex,
                                                             const std::string& systemCheckInfo)
    : type(type),
      literalPrefix(regex, 0, literalPrefixLength(regex)),
      serviceFactoryName(serviceFactoryName),
      regex(regex),
      compiledRegex(std::make_shared<SharedPattern>()),
      systemCheckInfo(systemCheckInfo) {
    // The pattern compiles with the case folding of patternLocale, the global
    // locale at construction, whenever it is compiled.
    caseFolding = &detail::ctypeFacetOf(patternLocale);
    prefixDecides = prefixDecidesAlone(regex, literalPrefix.size());
    if (!prefixDecides) {
        compiledRegex->pattern.emplace(regex, patternLocale);
    } else if (const std::string refusal = rules::whyPatternIsRefused(regex); !refusal.empty()) {
        // Refused as compiling it would be, whether it is ever compiled or not.
        throw xpressive::regex_error(xpressive::regex_constants::error_complexity, refusal.c_str());
    }
}

iface::PluginServiceType RegexPluginServiceDescription::getType() const {
    return type;
}

const std::string& RegexPluginServiceDescription::getServiceFactoryName() const {
    return serviceFactoryName;
}

const std::string& RegexPluginServiceDescription::getRegex() const {
    return regex;
}

const std::string& RegexPluginServiceDescription::getSystemCheckInfo() const {
    return systemCheckInfo;
}

const xpressive::sregex& RegexPluginServiceDescription::getCompiledRegex() const {
    SharedPattern& shared = *compiledRegex;
    std::call_once(shared.compiledOnDemand, [this, &shared] {
        if (!shared.pattern) {
            shared.pattern.emplace(regex, patternLocale);
        }
    });
    return shared.pattern->compiled();
}

PluginV2* RegexPluginServiceDescription::getPlugin() {
    return plugin;
}

void RegexPluginServiceDescription::setPlugin(PluginV2* newPlugin) {
    plugin = newPlugin;
}

bool RegexPluginServiceDescription::checkCompetence(const std::string& key) const {
    detail::FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::RegexPluginServiceDescription::checkCompetence");
    if (!beginsWith(key, literalPrefix, *caseFolding)) {
        return false;
    }
    // ".*" matches any rest of a key, so the engine could only agree.
    if (prefixDecides) {
        return rules::acceptsServiceKey(key);
    }
    return engineFindsCompetent(*compiledRegex->pattern, key, regex, plugin);
}

namespace detail {

const rules::CompetencePattern* DescriptionPrefix::patternBeyondPrefix(
    const RegexPluginServiceDescription& description) {
    return description.prefixDecides ? nullptr : &*description.compiledRegex->pattern;
}

bool DescriptionPrefix::patternFindsCompetent(const RegexPluginServiceDescription& description, const std::string& key,
                                              boost::xpressive::smatch& results) {
    const rules::CompetencePattern& compiled = *description.compiledRegex->pattern;
    if (compiled.wasAbandoned()) {
        return false;
    }
    return competentBy(rules::checkAcceptedKey(compiled, key, results), description.regex, description.plugin);
}

}  // namespace detail

}  // namespace navu::plugin2
