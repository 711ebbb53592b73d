#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace navu::plugin2::sdk {

// The system check information of a service description (the last argument
// of IPluginV2::addRegexPluginServiceDescription), written from entries of a
// key and its values:
//
//   systemCheckInfo({{"Formular", {"USt"}}, {"Jahre", {"2024", "2025"}}})
//
// The host reads the text as a data string and lists one entry per key, its
// values joined by ",". The result is written the way the host will read it:
// each key once (a later entry of a key replaces an earlier one), keys in
// ascending byte order. Each entry is FS GS key GS value GS ... FS (FS = 0x1C,
// GS = 0x1D), after one leading FS.
//
// Throws std::invalid_argument, naming the key, for an empty key (the host
// drops it), for a value that holds "," (the joined list would show it as two
// values) and for a key or value that holds one of the separator bytes 0x1C
// to 0x1F. Thrown from navu_plugin2_initialize, it refuses the plugin with
// that message.
inline std::string systemCheckInfo(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
    const char fileSeparator = '\x1c';
    const char groupSeparator = '\x1d';
    const auto holdsSeparator = [](const std::string& text) {
        return text.find_first_of("\x1c\x1d\x1e\x1f") != std::string::npos;
    };
    std::map<std::string, std::vector<std::string>> byKey;
    for (const auto& [key, values] : entries) {
        if (key.empty()) {
            throw std::invalid_argument("systemCheckInfo: an entry has an empty key");
        }
        if (holdsSeparator(key)) {
            throw std::invalid_argument("systemCheckInfo: the key \"" + key +
                                        "\" holds a separator byte (0x1C to 0x1F)");
        }
        for (const std::string& value : values) {
            if (value.find(',') != std::string::npos) {
                throw std::invalid_argument("systemCheckInfo: the value \"" + value + "\" of \"" + key +
                                            "\" holds \",\", which joins the values of a key");
            }
            if (holdsSeparator(value)) {
                throw std::invalid_argument("systemCheckInfo: a value of \"" + key +
                                            "\" holds a separator byte (0x1C to 0x1F)");
            }
        }
        byKey[key] = values;
    }
    std::string text(1, fileSeparator);
    for (const auto& [key, values] : byKey) {
        text += groupSeparator + key + groupSeparator;
        for (const std::string& value : values) {
            text += value + groupSeparator;
        }
        text += fileSeparator;
    }
    return text;
}

}  // namespace navu::plugin2::sdk
