// Reads a directory with readdir. The entry type that readdir reports is
// trusted where it is definite; only links and entries of unknown type cost
// a stat, so a walk over a large tree stays close to a bare readdir walk.
#include "toolkit/DirReader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "toolkit/Logger.h"

namespace navu::tools {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

enum class EntryKind { file, directory, other };

EntryKind kindOfStatus(const struct stat& status) {
    if (S_ISREG(status.st_mode)) {
        return EntryKind::file;
    }
    if (S_ISDIR(status.st_mode)) {
        return EntryKind::directory;
    }
    return EntryKind::other;
}

// A link is followed to what it points to; a dangling or looping one counts
// as other and is skipped with fifos, sockets and devices.
EntryKind kindOfEntry(DIR* directory, const struct dirent& entry) {
    switch (entry.d_type) {
        case DT_REG:
            return EntryKind::file;
        case DT_DIR:
            return EntryKind::directory;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat status {};
            if (::fstatat(::dirfd(directory), entry.d_name, &status, 0) != 0) {
                return EntryKind::other;
            }
            return kindOfStatus(status);
        }
        default:
            return EntryKind::other;
    }
}

bool isSelfOrParent(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void logUnreadable(const std::string& dir, int error) {
    Logger* logger = Logger::getInstance("navu.tools");
    if (logger->isEnabled(NAVU_LOG_WARNING)) {
        logger->log("DirReader  Verzeichnis kann nicht gelesen werden: " + dir + ": " +
                        std::generic_category().message(error),
                    NAVU_LOG_WARNING);
    }
}

}  // namespace

DirReader::DirReader(const std::string& dir) {
    const DirectoryHandle directory(::opendir(dir.c_str()));
    if (!directory) {
        logUnreadable(dir, errno);
        return;
    }
    struct stat status {};
    if (::fstat(::dirfd(directory.get()), &status) != 0) {
        logUnreadable(dir, errno);
        return;
    }
    while (true) {
        errno = 0;
        const struct dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) {
            break;
        }
        if (isSelfOrParent(entry->d_name)) {
            continue;
        }
        switch (kindOfEntry(directory.get(), *entry)) {
            case EntryKind::file:
                files.emplace_back(entry->d_name);
                break;
            case EntryKind::directory:
                directories.emplace_back(entry->d_name);
                break;
            case EntryKind::other:
                break;
        }
    }
    // A read that broke off half way is not passed on as a smaller directory.
    if (errno != 0) {
        const int error = errno;
        files.clear();
        directories.clear();
        logUnreadable(dir, error);
        return;
    }
    // readdir returns the file system's own order; byte order makes the
    // result the same everywhere.
    files.sort();
    directories.sort();
    identity = DirectoryIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace navu::tools
