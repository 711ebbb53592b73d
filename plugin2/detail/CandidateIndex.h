#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/xpressive/xpressive_dynamic.hpp>

#include "plugin2/detail/LowerCaseTable.h"
#include "plugin2/detail/ServiceMap.h"
#include "plugin2/iface/PluginServiceType.h"
#include "plugin2/rules/CompetencePattern.h"

namespace navu::plugin2::detail {

// The descriptions of each searched service type in map-key order, held in
// one array with the literal prefixes of their patterns, so that a search
// rejects most candidates without reading a description scattered on the
// heap. A type's list is made by its first search after the map changed.
class CandidateIndex {
public:
    struct Candidate {
        ServiceMap::iterator entry;
        RegexPluginServiceDescription* description;
    };

    class List {
    public:
        std::size_t size() const { return candidates.size(); }
        const Candidate& operator[](std::size_t index) const { return candidates[index].candidate; }

        // Asks for the memory that the check of candidate `index` beyond its
        // prefix reads first (DescriptionPrefix::competentBeyondPrefix: its
        // description, then its pattern), so that it arrives while another
        // check runs.
        void prefetchCheck(std::size_t index) const {
            __builtin_prefetch(candidates[index].candidate.description);
            for (const void* address : checkMemory[index]) {
                __builtin_prefetch(address);
            }
        }

        // True when candidate `index` has the prefix and the case folding of
        // the candidate before it, so that mayBeCompetent answers alike for both.
        bool sharesPrefixWithPrevious(std::size_t index) const {
            if (index == 0) {
                return false;
            }
            const Listed& listed = candidates[index];
            const Listed& previous = candidates[index - 1];
            return listed.prefixOffset == previous.prefixOffset && listed.prefixLength == previous.prefixLength &&
                   listed.folding == previous.folding;
        }

        // False when `key` cannot begin with the candidate's literal prefix,
        // by the rule of RegexPluginServiceDescription::checkCompetence: the
        // bytes compared through the case folding its pattern was compiled with.
        bool mayBeCompetent(std::size_t index, const std::string& key) const {
            const Listed& listed = candidates[index];
            if (key.size() < listed.prefixLength) {
                return false;
            }
            const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
            const auto* prefixBytes =
                reinterpret_cast<const unsigned char*>(foldedPrefixes.data()) + listed.prefixOffset;
            for (std::uint32_t position = 0; position < listed.prefixLength; ++position) {
                if (listed.folding->lower[keyBytes[position]] != prefixBytes[position]) {
                    return false;
                }
            }
            return true;
        }

    private:
        friend class CandidateIndex;

        struct Listed {
            Candidate candidate;
            // How the candidate's pattern folds letters.
            const LowerCaseTable* folding;
            std::uint32_t prefixOffset;
            std::uint32_t prefixLength;
        };

        std::vector<Listed> candidates;
        // Beside each candidate, read only for those whose prefix a key begins
        // with; nothing for a candidate whose prefix decides.
        std::vector<rules::CheckMemory> checkMemory;
        // Every candidate's literal prefix, folded, one after the other; once
        // for neighbours with the same prefix and folding.
        std::string foldedPrefixes;
        // The map's change count the list was made at; none before.
        std::uint64_t madeAtChange = ~std::uint64_t{0};
    };

    // The candidates of `type` in `serviceMap`, whose change count is `changes`.
    const List& listOf(ServiceMap& serviceMap, iface::PluginServiceType type, std::uint64_t changes);

    // Match results for the checks of a search, which runs under the library
    // lock and reads no results: kept from search to search, they spare each
    // check an allocation and the claim of a pattern's own results.
    boost::xpressive::smatch& matchResults() { return searchResults; }

private:
    static constexpr std::size_t kTypeSlots = 8;

    std::array<List, kTypeSlots> lists;
    // Types without a slot of their own, never searched by createService.
    std::map<iface::PluginServiceType, List> otherLists;
    boost::xpressive::smatch searchResults;
};

}  // namespace navu::plugin2::detail
