// Absolute paths as POSIX has them: one root "/", no drives.
#include "toolkit/PathFunctions.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "toolkit/Logger.h"
#include "toolkit/detail/PathComparison.h"

namespace navu::tools {

namespace {

// On failure the reason stays in errno, where getAbsolutePath picks it up for its message.
bool currentDirectory(std::string& directory) {
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return false;
        }
        // ERANGE means the path and its NUL did not fit, so 256 bytes become 512, then 1024, until
        // they do.
        buffer.resize(buffer.size() * 2);
    }
    directory = buffer.data();
    return true;
}

// Resolves "." and ".." and drops empty components without asking the file
// system, so symbolic links stay as written. ".." at the root stays at the root.
std::string normaliseAbsolute(const std::string& path) {
    // Works as a stack: "/a/./b/../c" pushes a and b, pops b at "..", pushes c and yields "/a/c".
    std::vector<std::string> components;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string component = path.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) {
                components.pop_back();
            }
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        // Steps past the separator; after the last component this is size + 1, which ends the
        // loop.
        start = end + 1;
    }
    // "/" and "/.." leave no components, and the loop below would turn them into an empty string.
    if (components.empty()) {
        return "/";
    }
    std::string result;
    for (const std::string& component : components) {
        result += '/';
        result += component;
    }
    return result;
}

}  // namespace

std::string getAbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    if (path.front() == '/') {
        return normaliseAbsolute(path);
    }
    std::string directory;
    if (!currentDirectory(directory)) {
        // Saved first, since the logger calls may overwrite errno.
        const int error = errno;
        Logger* logger = Logger::getInstance("navu.tools");
        if (logger->isEnabled(NAVU_LOG_WARNING)) {
            logger->log("getAbsolutePath  Aktuelles Verzeichnis kann nicht bestimmt werden: " +
                            std::generic_category().message(error),
                        NAVU_LOG_WARNING);
        }
        // The caller gets the relative path back unchanged here, so a result need not be absolute.
        return path;
    }
    // In the root directory this joins to "//name"; the empty component is dropped.
    return normaliseAbsolute(directory + '/' + path);
}

}  // namespace navu::tools

namespace navu::tools::detail {

std::string comparablePath(std::string path) {
    return path;
}

}  // namespace navu::tools::detail
