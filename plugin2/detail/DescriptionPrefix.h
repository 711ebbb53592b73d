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
    // Logs what checkCompetence logs when a check of the description's
    // pattern exceeded its bounds.
    static void reportAbandoned(const RegexPluginServiceDescription& description);
};

}  // namespace navu::plugin2::detail
