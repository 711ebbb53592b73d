#include "plugin2/detail/LowerCaseTable.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace navu::plugin2::detail {

// The facet's answers never change, so they are read once per facet.
const LowerCaseTable& lowerCaseTableOf(const std::locale& locale) {
    struct Known {
        // Keeps the facet, and so its address, for the whole run.
        std::locale locale;
        const std::ctype<char>* facet;
        LowerCaseTable table;
    };
    // Never destroyed: a pattern that a static object owns may be matched
    // while the others are destroyed.
    static std::mutex& guard = *new std::mutex;
    static std::deque<Known>& known = *new std::deque<Known>;
    const auto& facet = std::use_facet<std::ctype<char>>(locale);
    const std::lock_guard<std::mutex> lock(guard);
    for (const Known& entry : known) {
        if (entry.facet == &facet) {
            return entry.table;
        }
    }
    LowerCaseTable table{};
    for (std::size_t byte = 0; byte < table.lower.size(); ++byte) {
        table.lower[byte] = static_cast<unsigned char>(facet.tolower(static_cast<char>(byte)));
    }
    known.push_back(Known{locale, &facet, table});
    return known.back().table;
}

}  // namespace navu::plugin2::detail
