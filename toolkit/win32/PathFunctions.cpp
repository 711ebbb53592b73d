// Absolute paths as Windows has them: drive letters, UNC shares and
// backslashes, made by the system's own GetFullPathName.
#include "toolkit/PathFunctions.h"

#include <windows.h>

#include <system_error>
#include <vector>

#include "toolkit/Logger.h"
#include "toolkit/detail/PathComparison.h"

namespace navu::tools {

namespace {

bool isSeparator(char character) {
    return character == '\\' || character == '/';
}

// The length of the root of a full path: "C:\" or "\\server\share\". A
// share name that is not complete counts as root as a whole, so that
// nothing of it is folded away.
std::string::size_type rootLength(const std::string& fullPath) {
    if (fullPath.size() >= 3 && fullPath[1] == ':' && isSeparator(fullPath[2])) {
        return 3;
    }
    if (fullPath.size() >= 2 && isSeparator(fullPath[0]) && isSeparator(fullPath[1])) {
        std::string::size_type separators = 0;
        for (std::string::size_type position = 2; position < fullPath.size(); ++position) {
            if (isSeparator(fullPath[position]) && ++separators == 2) {
                return position + 1;
            }
        }
        return fullPath.size();
    }
    return 0;
}

// GetFullPathName may keep doubled and trailing separators as written; they
// are folded the way the other platforms fold them, while the root keeps its
// own.
std::string withSingleSeparators(const std::string& fullPath) {
    const std::string::size_type root = rootLength(fullPath);
    std::string result = fullPath.substr(0, root);
    for (std::string::size_type position = root; position < fullPath.size(); ++position) {
        const bool separator = isSeparator(fullPath[position]);
        if (separator && (result.size() == root || isSeparator(result.back()))) {
            continue;
        }
        result += separator ? '\\' : fullPath[position];
    }
    while (result.size() > root && isSeparator(result.back())) {
        result.pop_back();
    }
    return result;
}

void logFailure(DWORD error) {
    Logger* logger = Logger::getInstance("navu.tools");
    if (logger->isEnabled(NAVU_LOG_WARNING)) {
        logger->log("getAbsolutePath  Absoluter Pfad kann nicht bestimmt werden: " +
                        std::system_category().message(static_cast<int>(error)),
                    NAVU_LOG_WARNING);
    }
}

}  // namespace

std::string getAbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::vector<char> buffer(MAX_PATH);
    while (true) {
        const DWORD length =
            ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) {
            logFailure(::GetLastError());
            return path;
        }
        if (length < buffer.size()) {
            return withSingleSeparators(std::string(buffer.data(), length));
        }
        // Too small: the answer is the size needed, its NUL included.
        buffer.resize(length);
    }
}

}  // namespace navu::tools

namespace navu::tools::detail {

std::string comparablePath(std::string path) {
    for (char& character : path) {
        if (character == '\\') {
            character = '/';
        } else if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return path;
}

}  // namespace navu::tools::detail
