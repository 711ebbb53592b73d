// The parts of FileSystemObject that the standard library does not offer:
// access rights as Windows has them (the read-only attribute) and
// modification times as seconds of the epoch.
#include "toolkit/FileSystemObject.h"

#include <windows.h>

namespace navu::tools {

namespace {

// FILETIME counts 100-nanosecond steps from 1601-01-01.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

bool readAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& attributes) {
    return !path.empty() && ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes) != 0;
}

}  // namespace

bool FileSystemObject::getLastModified(std::int64_t& seconds) const {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!readAttributes(path, attributes)) {
        return false;
    }
    const std::uint64_t ticks = (static_cast<std::uint64_t>(attributes.ftLastWriteTime.dwHighDateTime) << 32) |
                                attributes.ftLastWriteTime.dwLowDateTime;
    // Floor division, so that a time before 1970 rounds down like stat's.
    const std::int64_t sinceEpoch = static_cast<std::int64_t>(ticks) - kSecondsFrom1601To1970 * kTicksPerSecond;
    std::int64_t whole = sinceEpoch / kTicksPerSecond;
    if (sinceEpoch % kTicksPerSecond < 0) {
        --whole;
    }
    seconds = whole;
    return true;
}

bool FileSystemObject::isReadable() const {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    return readAttributes(path, attributes);
}

bool FileSystemObject::isWritable() const {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!readAttributes(path, attributes)) {
        return false;
    }
    // Windows ignores the read-only attribute of a directory when creating
    // entries in it.
    const bool directory = (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return directory || (attributes.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace navu::tools
