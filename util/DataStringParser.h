#pragma once

#include <map>
#include <string>
#include <vector>

namespace navu::navuutil::common {

// Keyed entries of a data string, keys in ascending byte order.
using DataStringMap = std::map<std::string, std::vector<std::string>>;

// Reads a level-0 list of regions, each region one entry: its first value is
// the key, every further value at any depth inside it is one value of the
// list. A later entry of the same key replaces an earlier one; an entry not
// closed by FS is dropped. Never fails: bytes out of place are ignored.
DataStringMap parseDataString(const std::string& text);

}  // namespace navu::navuutil::common
