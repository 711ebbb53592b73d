#pragma once

#include <string>
#include <vector>

namespace navu::plugin2::rules {

// The registration filters the service factory tries for a key that found no
// service, most specific first: the whole key, the first and third field
// (with at least three "_"-separated fields), the first field, and the empty
// filter that registers everything.
std::vector<std::string> registrationFilters(const std::string& key);

// Whether a registration with `lowerFilter` (lower-cased) selects the entry
// of the lower-cased file name `lowerFileName`: an empty filter selects
// every entry, any other one the names that contain it.
bool filterSelects(const std::string& lowerFilter, const std::string& lowerFileName);

}  // namespace navu::plugin2::rules
