// The restricted DLL search is tried first on every load, and the altered
// one only where the system rejects the restricted flags, said once.
#include "toolkit/detail/RestrictedSearchLoad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

namespace {

using navu::tools::detail::LibrarySearch;
using navu::tools::detail::loadPreferringRestrictedSearch;

constexpr unsigned long kInvalidParameter = 87;
constexpr unsigned long kModuleNotFound = 126;

// A loader whose restricted search ends as `restrictedResult` says and whose
// altered search loads; it records the searches asked for.
struct FakeLoader {
    std::pair<int, unsigned long> restrictedResult;
    std::vector<LibrarySearch> searches;

    std::pair<int, unsigned long> operator()(LibrarySearch search) {
        searches.push_back(search);
        return search == LibrarySearch::restricted ? restrictedResult : std::pair<int, unsigned long>(2, 0);
    }
};

TEST(RestrictedSearchLoad, KeepsTheRestrictedSearchsOwnAnswer) {
    for (const std::pair<int, unsigned long>& answer : {std::pair<int, unsigned long>(1, 0), {0, kModuleNotFound}}) {
        FakeLoader loader{answer, {}};
        std::atomic<bool> reported{false};
        int reports = 0;
        const auto result = loadPreferringRestrictedSearch<int>([&](LibrarySearch search) { return loader(search); },
                                                                kInvalidParameter, reported, [&] { ++reports; });
        EXPECT_EQ(result, answer);
        EXPECT_EQ(loader.searches, std::vector<LibrarySearch>{LibrarySearch::restricted});
        EXPECT_EQ(reports, 0);
    }
}

TEST(RestrictedSearchLoad, FallsBackToTheAlteredSearchWhereTheFlagsAreRejectedAndSaysSoOnce) {
    FakeLoader loader{{0, kInvalidParameter}, {}};
    std::atomic<bool> reported{false};
    int reports = 0;
    for (int load = 0; load < 3; ++load) {
        const auto result = loadPreferringRestrictedSearch<int>([&](LibrarySearch search) { return loader(search); },
                                                                kInvalidParameter, reported, [&] { ++reports; });
        EXPECT_EQ(result, (std::pair<int, unsigned long>(2, 0)));
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(loader.searches,
              (std::vector<LibrarySearch>{LibrarySearch::restricted, LibrarySearch::altered, LibrarySearch::restricted,
                                          LibrarySearch::altered, LibrarySearch::restricted, LibrarySearch::altered}));
}

}  // namespace
