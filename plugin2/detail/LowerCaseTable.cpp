#include "plugin2/detail/LowerCaseTable.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>

namespace navu::plugin2::detail {

// The ctype facet of `locale`. use_facet finds a facet by a dynamic_cast,
// and nearly every description is made under the same global locale, so the
// facets of the first few locales seen are kept, each with its locale, and
// so alive, for the whole run. Equal locales (one, a copy of it, or one of
// the same name) fold alike.
const std::ctype<char>& ctypeFacetOf(const std::locale& locale) {
    struct Seen {
        std::locale locale;
        const std::ctype<char>* facet;
        const Seen* earlier;
    };
    constexpr int kEptAtMost = 8;
    static std::atomic<const Seen*> latest{nullptr};
    static std::atomic<int> kept{0};
    for (const Seen* seen = latest.load(std::memory_order_acquire); seen != nullptr; seen = seen->earlier) {
        if (seen->locale == locale) {
            return *seen->facet;
        }
    }
    const auto& facet = std::use_facet<std::ctype<char>>(locale);
    if (kept.load(std::memory_order_relaxed) < kEptAtMost &&
        kept.fetch_add(1, std::memory_order_relaxed) < kEptAtMost) {
        // Never deleted: a facet handed out may be read until the end of the run.
        auto* seen = new (std::nothrow) Seen{locale, &facet, latest.load(std::memory_order_relaxed)};
        if (seen != nullptr) {
            while (!latest.compare_exchange_weak(seen->earlier, seen, std::memory_order_release,
                                                 std::memory_order_relaxed)) {
            }
        }
    }
    return facet;
}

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
    const std::ctype<char>& facet = ctypeFacetOf(locale);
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
