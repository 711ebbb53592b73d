#pragma once

#include <string>
#include <vector>

namespace navu::tool {

// What the library makes of a file by its name alone: the common-data plugin
// ("commonData.dll" in any case), an ordinary plugin (lower-cased, beginning
// with "check" and ending with ".dll"), or nothing. A name that the library
// ignores but that looks meant as a plugin is a near miss.
class PluginFileName {
public:
    enum class Kind { CommonData, Plugin, NearMiss, Other };

    explicit PluginFileName(const std::string& name);

    Kind kind() const { return fileKind; }
    bool isPlugin() const { return fileKind == Kind::CommonData || fileKind == Kind::Plugin; }
    // For a near miss: each rule of the naming it breaks, as a sentence.
    const std::vector<std::string>& missedRules() const { return rules; }
    // For the common-data plugin: the library keeps its library loaded only
    // when it is spelt exactly "commonData.dll".
    bool staysLoaded() const { return exactCommonDataName; }

private:
    Kind fileKind = Kind::Other;
    std::vector<std::string> rules;
    bool exactCommonDataName = false;
};

}  // namespace navu::tool
