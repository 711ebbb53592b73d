#include "plugin2/rules/PluginFileNames.h"

#include <cctype>

#include "util/DataStringSeparators.h"
#include "util/StringConversions.h"

namespace navu::plugin2::rules {

const std::string& commonDataName() {
    static const std::string& name = *new std::string("commonData");
    return name;
}

const std::string& commonDataFileName() {
    static const std::string& name = *new std::string("commonData.dll");
    return name;
}

namespace {

// Whether `name` from `offset` on, lower-cased byte by byte as toLower does,
// begins with `lowered`.
bool continuesLowered(std::string_view name, std::size_t offset, std::string_view lowered) {
    if (offset > name.size() || name.size() - offset < lowered.size()) {
        return false;
    }
    for (std::size_t index = 0; index < lowered.size(); ++index) {
        // The lowered names hold only bytes that lower to themselves, so an
        // equal byte matches without a call of the locale.
        const auto character = static_cast<unsigned char>(name[offset + index]);
        const auto expected = static_cast<unsigned char>(lowered[index]);
        if (character != expected && std::tolower(character) != expected) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Most files beside the plugins are told apart by the ends of their names,
// with no lower-cased copy made.
PluginFileKind pluginFileKind(std::string_view fileName) {
    static const std::string& commonDataLowerFileName = *new std::string(navu::util::toLower(commonDataFileName()));
    constexpr std::string_view kPrefix = "check";
    constexpr std::string_view kSuffix = ".dll";
    if (fileName.size() == commonDataLowerFileName.size() && continuesLowered(fileName, 0, commonDataLowerFileName)) {
        return PluginFileKind::commonData;
    }
    if (fileName.size() >= kSuffix.size() && continuesLowered(fileName, fileName.size() - kSuffix.size(), kSuffix) &&
        continuesLowered(fileName, 0, kPrefix)) {
        return navu::navuutil::common::holdsDataStringSeparator(fileName) ? PluginFileKind::unlistable
                                                                          : PluginFileKind::ordinary;
    }
    return PluginFileKind::none;
}

bool staysLoadedAfterRegistration(const std::string& fileName) {
    return fileName == commonDataFileName();
}

}  // namespace navu::plugin2::rules
