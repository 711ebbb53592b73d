/*
 * Finds the name a misspelt one was probably meant to be: an edit distance over two rolling table
 * rows, and a search that lower-cases both sides and keeps the nearest candidate.
 */
#include "tools/doctor/NameDistance.h"

#include <algorithm>

#include "util/StringConversions.h"

namespace navu::cli {

std::size_t editDistance(const std::string& from, const std::string& to) {
    std::vector<std::size_t> previous(to.size() + 1);
    std::vector<std::size_t> current(to.size() + 1);
    for (std::size_t column = 0; column <= to.size(); ++column) {
        previous[column] = column;
    }
    for (std::size_t row = 1; row <= from.size(); ++row) {
        current[0] = row;
        for (std::size_t column = 1; column <= to.size(); ++column) {
            const std::size_t substitution = previous[column - 1] + (from[row - 1] == to[column - 1] ? 0 : 1);
            current[column] = std::min({previous[column] + 1, current[column - 1] + 1, substitution});
        }
        // The finished row becomes `previous`, so after the loop the result is read from there.
        // With an empty `from` that is still the initial row, and the distance is the length of
        // `to`.
        previous.swap(current);
    }
    return previous[to.size()];
}

std::string closestName(const std::string& name, const std::vector<std::string>& candidates, std::size_t maxDistance) {
    if (std::find(candidates.begin(), candidates.end(), name) != candidates.end()) {
        return {};
    }
    const std::string lower = navu::util::toLower(name);
    std::string best;
    std::size_t bestDistance = maxDistance + 1;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = editDistance(lower, navu::util::toLower(candidate));
        // Strictly less, so the first of several equally near candidates wins; the start value of
        // `maxDistance` + 1 still admits one exactly `maxDistance` edits away.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace navu::cli
