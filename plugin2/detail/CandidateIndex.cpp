#include "plugin2/detail/CandidateIndex.h"

#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/detail/DescriptionPrefix.h"
#include "plugin2/rules/DuplicateServiceKey.h"

namespace navu::plugin2::detail {

namespace {

// The map-key beginning of the descriptions of `type`.
std::string mapKeyPrefix(iface::PluginServiceType type) {
    return rules::serviceMapKey(type, "");
}

}  // namespace

const CandidateIndex::List& CandidateIndex::listOf(ServiceMap& serviceMap, iface::PluginServiceType type,
                                                   std::uint64_t changes) {
    const auto slot = static_cast<std::size_t>(type);
    List& list = slot < kTypeSlots ? lists[slot] : otherLists[type];
    if (list.madeAtChange == changes) {
        return list;
    }
    list.candidates.clear();
    list.foldedPrefixes.clear();
    list.checkMemory.clear();
    // Every map key begins with its type's printed name and ":", and no other
    // type prints the name of a searched type, so the descriptions of `type`
    // form one range, in the order of a full walk, which ends at the first
    // description of another type.
    for (auto it = serviceMap.lower_bound(mapKeyPrefix(type)); it != serviceMap.end(); ++it) {
        RegexPluginServiceDescription* description = it->second;
        if (description->getType() != type) {
            break;
        }
        const LowerCaseTable& folding = DescriptionPrefix::caseFolding(*description);
        const std::string& prefix = DescriptionPrefix::literalPrefix(*description);
        auto offset = static_cast<std::uint32_t>(list.foldedPrefixes.size());
        for (const char character : prefix) {
            list.foldedPrefixes += folding(character);
        }
        if (!list.candidates.empty()) {
            const List::Listed& previous = list.candidates.back();
            if (previous.folding == &folding && previous.prefixLength == prefix.size() &&
                list.foldedPrefixes.compare(previous.prefixOffset, previous.prefixLength, list.foldedPrefixes, offset,
                                            prefix.size()) == 0) {
                list.foldedPrefixes.resize(offset);
                offset = previous.prefixOffset;
            }
        }
        const rules::CompetencePattern* pattern = DescriptionPrefix::patternBeyondPrefix(*description);
        list.checkMemory.push_back(pattern != nullptr ? rules::checkMemoryOf(*pattern) : rules::CheckMemory{});
        list.candidates.push_back(
            List::Listed{{it, description}, &folding, offset, static_cast<std::uint32_t>(prefix.size())});
    }
    list.madeAtChange = changes;
    return list;
}

}  // namespace navu::plugin2::detail
