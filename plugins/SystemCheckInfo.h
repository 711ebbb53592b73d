#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace navu::examples {

// System check information as the host reads it: a data string with one
// entry per key, FS GS key GS value GS ... FS for each (FS = 0x1C, GS = 0x1D).
// The host's inventory lists the entries by key, the values joined by ",".
inline std::string systemCheckInfo(
    std::initializer_list<std::pair<std::string, std::vector<std::string>>> entries) {
    const char fileSeparator = '\x1c';
    const char groupSeparator = '\x1d';
    std::string text(1, fileSeparator);
    for (const auto& [key, values] : entries) {
        text += groupSeparator + key + groupSeparator;
        for (const std::string& value : values) {
            text += value + groupSeparator;
        }
        text += fileSeparator;
    }
    return text;
}

}  // namespace navu::examples
