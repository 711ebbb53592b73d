#pragma once

#include <locale>
#include <string>

#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/detail/LowerCaseTable.h"

namespace navu::plugin2::rules {
class CompetencePattern;
}  // namespace navu::plugin2::rules

namespace navu::plugin2::detail {

// What the literal-prefix rule of a description's competence check reads, for
// a search that applies the rule to many candidates held together.
struct DescriptionPrefix {
    static const std::string& literalPrefix(const RegexPluginServiceDescription& description) {
        return description.literalPrefix;
    }
    // How the description's pattern folds letters.
    static const LowerCaseTable& caseFolding(const RegexPluginServiceDescription& description) {
        return lowerCaseTableOf(description.patternLocale);
    }
    // The pattern a key that begins with the literal prefix must still match
    // in a competence check; null when the prefix decides.
    static const rules::CompetencePattern* patternBeyondPrefix(const RegexPluginServiceDescription& description);
    // The answer of checkCompetence, without its trace, for a key that
    // acceptsServiceKey accepted and that begins with the literal prefix as
    // caseFolding folds it: the rest of the check, with match results of
    // the caller's (see rules::CompetencePattern::check).
    static bool competentBeyondPrefix(const RegexPluginServiceDescription& description, const std::string& key,
                                      boost::xpressive::smatch& results) {
        // As in checkCompetence, ".*" after the prefix needs no engine.
        return description.prefixDecides || patternFindsCompetent(description, key, results);
    }

private:
    static bool patternFindsCompetent(const RegexPluginServiceDescription& description, const std::string& key,
                                      boost::xpressive::smatch& results);
};

}  // namespace navu::plugin2::detail
