/*
 * Classifies a file by its name alone, without touching the file system. The constructor tests the
 * accepted names first and looks for near misses only among the rest, collecting the broken rules
 * as it goes. Comparisons use a lower-cased copy, except for the exact spelling of the common-data
 * name.
 */
#include "tools/PluginFileName.h"

#include <algorithm>
#include <cctype>

namespace navu::tool {

namespace {

const char* const kCommonDataFileName = "commonData.dll";
const char* const kLowerCommonDataFileName = "commondata.dll";
const char* const kPluginPrefix = "check";
const char* const kPluginSuffix = ".dll";

std::string toLower(const std::string& text) {
    std::string lower = text;
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return lower;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A shared library by its name: ".dll", ".so" or ".dylib" as an extension,
// also with something after it ("check.dll.bak", "libcheck.so.1").
bool looksLikeLibrary(const std::string& lowerName) {
    for (const char* extension : {".dll", ".so", ".dylib"}) {
        const std::string text = extension;
        if (endsWith(lowerName, text) || contains(lowerName, text + ".")) {
            return true;
        }
    }
    return false;
}

}  // namespace

PluginFileName::PluginFileName(const std::string& name) {
    const std::string lower = toLower(name);
    if (lower == kLowerCommonDataFileName) {
        fileKind = Kind::CommonData;
        // "CommonData.dll" is still the common-data plugin but leaves this false.
        exactCommonDataName = name == kCommonDataFileName;
        return;
    }
    if (startsWith(lower, kPluginPrefix) && endsWith(lower, kPluginSuffix)) {
        fileKind = Kind::Plugin;
        return;
    }
    const bool meantAsCommonData = contains(lower, "commondata");
    // Both a library-like extension and a telling word are required, so "check.txt" and
    // "other.dll" stay Other.
    if (!looksLikeLibrary(lower) || (!contains(lower, kPluginPrefix) && !meantAsCommonData)) {
        return;
    }
    fileKind = Kind::NearMiss;
    // A name such as "mycommondata.dll" gets only this rule, as the prefix rule would mislead.
    // "checkcommondata.so" begins like an ordinary plugin and goes on to the rules below.
    if (meantAsCommonData && !startsWith(lower, kPluginPrefix)) {
        rules.push_back("the common-data plugin must be named \"commonData.dll\"");
        return;
    }
    // Both rules can apply: "libcheck.so" breaks the two of them, while "check.dll.bak" breaks
    // only the second.
    if (!startsWith(lower, kPluginPrefix)) {
        rules.push_back("a plugin file name must begin with \"check\"");
    }
    if (!endsWith(lower, kPluginSuffix)) {
        rules.push_back("a plugin file name must end with \".dll\"");
    }
}

}  // namespace navu::tool
