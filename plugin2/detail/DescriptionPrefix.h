#pragma once

#include <locale>
#include <string>

#include "plugin2/RegexPluginServiceDescription.h"

namespace navu::plugin2::detail {

// What the literal-prefix rule of a description's competence check reads, for
// a search that applies the rule to many candidates held together.
struct DescriptionPrefix {
    static const std::string& literalPrefix(const RegexPluginServiceDescription& description) {
        return description.literalPrefix;
    }
    static const std::ctype<char>& caseFolding(const RegexPluginServiceDescription& description) {
        return *description.caseFolding;
    }
};

}  // namespace navu::plugin2::detail
