#pragma once

#include <locale>
#include <memory>
#include <string>

#include <boost/xpressive/xpressive_fwd.hpp>

#include "plugin2/Plugin2Export.h"
#include "plugin2/iface/PluginServiceType.h"

namespace navu::plugin2 {

class PluginV2;

namespace detail {
struct DescriptionPrefix;
}  // namespace detail

// One service a plugin announced: its type, the exported function that
// creates it, its competence pattern and free system check information. The
// pattern is compiled once, case-insensitive; copies share the compiled form.
class NAVU_PLUGIN2_API RegexPluginServiceDescription {
public:
    // Throws the regular-expression library's error when `regex` does not
    // compile or is longer or nested deeper than a competence pattern may be.
    RegexPluginServiceDescription(iface::PluginServiceType type, const std::string& serviceFactoryName,
                                  const std::string& regex, const std::string& systemCheckInfo);

    iface::PluginServiceType getType() const;
    const std::string& getServiceFactoryName() const;
    const std::string& getRegex() const;
    const std::string& getSystemCheckInfo() const;
    const boost::xpressive::sregex& getCompiledRegex() const;

    // The plugin record that announced the service; null until set.
    PluginV2* getPlugin();
    void setPlugin(PluginV2* plugin);

    // True when the pattern matches the whole of `key`, letters in any case.
    // A key that can be no service key (rules::acceptsServiceKey) is not
    // competent, and refused with a message once it begins as the pattern
    // does. A check that exceeds the bounds of
    // rules::CompetencePattern (per check, and per run of checks of one
    // pattern) answers false and logs once; from then on every check of this
    // description answers false, also for keys the pattern matches.
    bool checkCompetence(const std::string& key) const;

private:
    friend struct detail::DescriptionPrefix;

    PluginV2* plugin = nullptr;
    iface::PluginServiceType type;
    // The pattern is literalPrefix and ".*": a key that begins with the prefix is competent.
    bool prefixDecides = false;
    // What every competent key begins with, letters in any case, and the case
    // folding the pattern was compiled with (the facet of patternLocale or of
    // an equal locale kept for the whole run); a check of a key that does not
    // begin with it needs no regex engine. Kept beside the type, so that a
    // search touches one cache line per candidate.
    std::string literalPrefix;
    const std::ctype<char>* caseFolding = nullptr;
    std::string serviceFactoryName;
    std::string regex;
    // The compiled pattern, which copies share. A pattern that its prefix
    // decides always compiles and no check runs the engine on it, so it is
    // compiled when it is first asked for.
    struct SharedPattern;
    std::shared_ptr<SharedPattern> compiledRegex;
    std::string systemCheckInfo;
    std::locale patternLocale;
};

}  // namespace navu::plugin2
