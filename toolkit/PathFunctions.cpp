// The path functions that only join and split: they hold on every platform,
// given what the platform counts as a separator.
#include "toolkit/PathFunctions.h"

#include <cstring>
#include <filesystem>

namespace navu::tools {

namespace {

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

bool isSeparator(char character) {
    return character == '/' || character == kSeparator;
}

}  // namespace

std::string getFullFileName(const std::string& dir, const std::string& name) {
    if (dir.empty()) {
        return name;
    }
    std::string::size_type dirEnd = dir.size();
    // A root made only of separators stays one separator.
    while (dirEnd > 1 && isSeparator(dir[dirEnd - 1])) {
        --dirEnd;
    }
    std::string::size_type nameStart = 0;
    while (nameStart < name.size() && isSeparator(name[nameStart])) {
        ++nameStart;
    }
    const bool joinedBySeparator = !isSeparator(dir[dirEnd - 1]);
    const std::string::size_type nameLength = name.size() - nameStart;
    // Made of separators, with the directory and the name copied over them:
    // sized once, since the walk of a plugin tree joins a path for every file.
    std::string result(dirEnd + (joinedBySeparator ? 1 : 0) + nameLength, kSeparator);
    std::memcpy(result.data(), dir.data(), dirEnd);
    std::memcpy(result.data() + result.size() - nameLength, name.data() + nameStart, nameLength);
    return result;
}

std::string concatPath(const std::string& dir, const std::string& name) {
    return getFullFileName(dir, name);
}

std::string getOnlyFileNameOfFullFileName(const std::string& path) {
#if defined(__GLIBC__)
    // Every registration asks this of its library's path; glibc searches
    // many bytes at a time for the one separator there is.
    if constexpr (kSeparator == '/') {
        const void* last = ::memrchr(path.data(), '/', path.size());
        return last == nullptr ? path : path.substr(static_cast<const char*>(last) - path.data() + 1);
    }
#endif
    for (std::string::size_type position = path.size(); position > 0; --position) {
        if (isSeparator(path[position - 1])) {
            return path.substr(position);
        }
    }
    return path;
}

}  // namespace navu::tools
