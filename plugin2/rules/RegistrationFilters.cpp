/*
 * Derives ever broader filters from a service key and tests file names against them.
 */
#include "plugin2/rules/RegistrationFilters.h"

#include "util/StringConversions.h"

namespace navu::plugin2::rules {

std::vector<std::string> registrationFilters(const std::string& key) {
    const std::vector<std::string> fields = navu::util::splitFields(key, "_");
    std::vector<std::string> filters;
    filters.reserve(4);
    filters.push_back(key);
    // The second field is skipped: a_b_c_d gives a_b_c_d, a_c, a and the empty filter, in that
    // order.
    if (fields.size() >= 3) {
        filters.push_back(fields[0] + "_" + fields[2]);
    }
    filters.push_back(fields[0]);
    filters.emplace_back();
    return filters;
}

bool filterSelects(const std::string& lowerFilter, const std::string& lowerFileName) {
    return lowerFilter.empty() || navu::util::contains(lowerFileName, lowerFilter);
}

}  // namespace navu::plugin2::rules
