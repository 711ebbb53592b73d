/*
 * Puts a file name through a chain of rules and returns at the first that fits, so a name gets at
 * most one finding. Accepted names leave first; then come backup endings, blanks at an end, a
 * missing or foreign extension, near misses of the common-data name and of the prefix, and last
 * any other ".dll". The order matters, since each later rule takes for granted that the earlier
 * ones did not fit.
 */
#include "tools/doctor/FileNameCheck.h"

#include <cstring>

#include "plugin2/rules/PluginFileNames.h"
#include "tools/doctor/NameDistance.h"
#include "util/StringConversions.h"

namespace navu::cli {

namespace {

using navu::plugin2::rules::PluginFileKind;
using navu::plugin2::rules::pluginFileKind;

const std::string kPrefix = "check";
const std::string kSuffix = ".dll";
// Further off than this, a name was not meant as a plugin file.
constexpr std::size_t kLargestTypo = 2;

const char* const kBackupSuffixes[] = {".bak", ".old", ".orig", ".disabled", "~", ".swp", ".swo"};
const char* const kOtherLibrarySuffixes[] = {".so", ".dylib"};
// What other platforms put before a library's name.
const std::string kLibraryPrefix = "lib";

// Holds for unlistable names too, so checkFileName has to single those out before it lets a name
// pass.
bool isPluginName(const std::string& name) {
    return pluginFileKind(name) != PluginFileKind::none;
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

Finding error(const std::string& file, const std::string& rule, const std::string& meant) {
    return Finding{Finding::Severity::error, file, DoctorCheck::name,
                   "is not a plugin file for the library: " + rule +
                       (meant.empty() ? std::string() : " (did you mean " + inQuotes(meant) + "?)")};
}

std::string trimmed(const std::string& name) {
    const std::size_t begin = name.find_first_not_of(" \t");
    // Without this, a name of blanks only would hand npos to substr, which throws.
    if (begin == std::string::npos) {
        return {};
    }
    return name.substr(begin, name.find_last_not_of(" \t") - begin + 1);
}

// The name with "check" in place of a misspelt beginning ("chek", "chekc",
// "ceck"), or empty.
std::string withPrefixMended(const std::string& name) {
    const std::string lower = navu::util::toLower(name);
    // Tries the first 4, 5 and 6 bytes in turn and leaves at least one byte after them. For
    // "chackA.dll", "chac" is two edits from "check" but "chack" is one, so the result is "check"
    // + "A.dll".
    for (std::size_t length = kPrefix.size() - 1; length <= kPrefix.size() + 1 && length < name.size(); ++length) {
        if (editDistance(lower.substr(0, length), kPrefix) == 1) {
            return kPrefix + name.substr(length);
        }
    }
    return {};
}

}  // namespace

std::vector<Finding> checkFileName(const std::string& name, const std::string& relativePath) {
    if (isPluginName(name)) {
        if (pluginFileKind(name) == PluginFileKind::unlistable) {
            return {error(relativePath,
                          "a plugin file name must not hold the bytes 0x1C to 0x1F, which separate the entries of "
                          "the library's inventory",
                          "")};
        }
        return {};
    }
    const std::string lower = navu::util::toLower(name);
    for (const char* backup : kBackupSuffixes) {
        if (!navu::util::endsWith(lower, backup)) {
            continue;
        }
        // The ending was found in lower case but is cut from the name as written, so that
        // pluginFileKind sees the real letters: "checkA.dll.BAK" loses four bytes and leaves
        // "checkA.dll".
        const std::string original = name.substr(0, name.size() - std::strlen(backup));
        // An editor's swap file is hidden beside the file: ".checkGewSt.dll.swp".
        if (isPluginName(original) || (original.size() > 1 && original[0] == '.' && isPluginName(original.substr(1)))) {
            return {Finding{Finding::Severity::information, relativePath, DoctorCheck::backup,
                            std::string("is a backup or disabled copy (") + inQuotes(backup) +
                                "): the library ignores it"}};
        }
    }
    const std::string withoutBlanks = trimmed(name);
    if (withoutBlanks != name && isPluginName(withoutBlanks)) {
        return {error(relativePath, "a plugin file name must not begin or end with blanks", withoutBlanks)};
    }
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos && isPluginName(name + kSuffix)) {
        return {error(relativePath, "a plugin file name must end with \".dll\"", name + kSuffix)};
    }
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    // The dot's index comes from `name` but is used on `lower`, so toLower must keep the length.
    // The extension includes its dot.
    const std::string extension = dot == std::string::npos ? std::string() : lower.substr(dot);
    bool otherLibrary = false;
    for (const char* other : kOtherLibrarySuffixes) {
        otherLibrary = otherLibrary || extension == other;
    }
    // One edit lets ".dl", ".dlll" or ".dl1" through, while ".txt" is three away. A correct ".dll"
    // is kept out, as the rules further down deal with it.
    if (otherLibrary || (!extension.empty() && extension != kSuffix && editDistance(extension, kSuffix) <= 1)) {
        // "libcheckGewSt.so" as another platform names the library "checkGewSt".
        const bool libraryPrefix = navu::util::startsWith(navu::util::toLower(stem), kLibraryPrefix + kPrefix);
        if (libraryPrefix) {
            stem = stem.substr(kLibraryPrefix.size());
        }
        const std::string meant = stem + kSuffix;
        // Asked before isPluginName, which is true for this kind as well and would lead to the
        // stem's own spelling instead of the fixed name.
        if (pluginFileKind(meant) == PluginFileKind::commonData) {
            return {error(relativePath, "the common-data plugin must be named \"commonData.dll\"",
                          navu::plugin2::rules::commonDataFileName())};
        }
        if (isPluginName(meant)) {
            return {error(relativePath,
                          libraryPrefix ? "a plugin file name must begin with \"check\" and end with \".dll\""
                                        : "a plugin file name must end with \".dll\"",
                          meant)};
        }
    }
    // Only ".dll" files go further: "readme.txt" leaves here without a finding, and so does a
    // foreign library whose stem makes no plugin name.
    if (extension != kSuffix) {
        return {};
    }
    // Has to precede the prefix rules: "comonData.dll", one edit off, would otherwise reach the
    // last finding and be offered "checkcomonData.dll".
    const std::string commonData = closestName(name, {navu::plugin2::rules::commonDataFileName()}, kLargestTypo);
    if (!commonData.empty()) {
        return {error(relativePath, "the common-data plugin must be named \"commonData.dll\"", commonData)};
    }
    const std::string mended = withPrefixMended(name);
    if (!mended.empty() && isPluginName(mended)) {
        return {error(relativePath, "a plugin file name must begin with \"check\"", mended)};
    }
    // "xcheckA.dll" is one edit from the prefix and was mended above; "mycheckA.dll" has two bytes
    // too many and ends here, without a suggestion.
    if (navu::util::contains(lower, kPrefix)) {
        return {error(relativePath, "a plugin file name must begin with \"check\"", "")};
    }
    // Any other library may be one a plugin loads itself: only a note.
    return {Finding{Finding::Severity::information, relativePath, DoctorCheck::name,
                    "is not a plugin file for the library, which takes only names beginning with \"check\" (did you "
                    "mean " +
                        inQuotes(kPrefix + name) + "?); a library the plugins load themselves may well lie here"}};
}

}  // namespace navu::cli
