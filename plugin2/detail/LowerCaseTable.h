#pragma once

#include <array>
#include <locale>

namespace navu::plugin2::detail {

// Each byte as the ctype facet of one locale lowers it: what the competence
// check and the candidate scan fold with, a table read in place of a virtual
// call of the facet per character.
struct LowerCaseTable {
    std::array<unsigned char, 256> lower;

    char operator()(char character) const { return static_cast<char>(lower[static_cast<unsigned char>(character)]); }
};

// The ctype facet of `locale`, as use_facet finds it. It lives as long as
// `locale` does; those of the first few locales asked for are kept, and found
// again without a search, for the whole run. Safe on several threads at once.
const std::ctype<char>& ctypeFacetOf(const std::locale& locale);

// The table of the ctype facet of `locale`, made at the facet's first use and
// kept, with the facet, for the whole run; one table per facet, so that equal
// addresses mean equal folding. Safe on several threads at once.
const LowerCaseTable& lowerCaseTableOf(const std::locale& locale);

}  // namespace navu::plugin2::detail
