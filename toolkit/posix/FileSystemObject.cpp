// The parts of FileSystemObject that the standard library does not offer:
// access rights as the calling process has them, and modification times as
// seconds of the epoch.
#include "toolkit/FileSystemObject.h"

#include <sys/stat.h>
#include <unistd.h>

namespace navu::tools {

bool FileSystemObject::getLastModified(std::int64_t& seconds) const {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    seconds = static_cast<std::int64_t>(status.st_mtime);
    return true;
}

bool FileSystemObject::isReadable() const {
    return ::access(path.c_str(), R_OK) == 0;
}

bool FileSystemObject::isWritable() const {
    return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace navu::tools
