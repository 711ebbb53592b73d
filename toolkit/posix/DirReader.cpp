// Reads a directory with readdir. The entry type that readdir reports is
// trusted where it is definite; only links and entries of unknown type cost
// a stat, so a walk over a large tree stays close to a bare readdir walk.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "toolkit/detail/DirectoryListing.h"

namespace navu::tools::detail {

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

bool fail(int error, std::string& reason) {
    reason = std::generic_category().message(error);
    return false;
}

}  // namespace

bool readDirectory(const std::string& dir, DirectoryListing& listing, std::string& reason) {
    const DirectoryHandle directory(::opendir(dir.c_str()));
    if (!directory) {
        return fail(errno, reason);
    }
    struct stat status {};
    if (::fstat(::dirfd(directory.get()), &status) != 0) {
        return fail(errno, reason);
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
                listing.addFile(entry->d_name);
                break;
            case EntryKind::directory:
                listing.addDirectory(entry->d_name);
                break;
            case EntryKind::other:
                break;
        }
    }
    if (errno != 0) {
        return fail(errno, reason);
    }
    listing.identity =
        DirectoryIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

}  // namespace navu::tools::detail
