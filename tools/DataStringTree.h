#pragma once

#include <string>
#include <utility>
#include <vector>

namespace navu::tool {

// One element of a data string: a value, or a region holding a list one level down.
struct DataStringElement {
    bool isRegion = false;
    std::string value;
    std::vector<DataStringElement> children;
};

// The elements of the level-0 list of a data string (lists delimited by the
// bytes 0x1C to 0x1F, one per level). Like the library's reader, a separator
// counts only one level above or below the current one; any other byte is text.
std::vector<DataStringElement> parseDataStringTree(const std::string& text);

// A data string of keyed entries, as plugins write their system check
// information: each level-0 region is one entry, its first value the key and
// every further value inside it one of its values. Entries in text order.
std::vector<std::pair<std::string, std::vector<std::string>>> readKeyedEntries(const std::string& text);

}  // namespace navu::tool
