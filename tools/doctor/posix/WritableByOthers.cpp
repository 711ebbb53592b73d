/*
 * Judges a path by its mode bits first and by its owner second, and returns at most one finding,
 * so a writable path with a foreign owner is reported for its mode only. A path that cannot be
 * examined gives none.
 */
#include "tools/doctor/WritableByOthers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace navu::cli {

std::optional<Finding> checkWritableByOthers(const std::string& path, const std::string& file) {
    struct stat status;  // filled by lstat, read only when it succeeded
    // lstat does not follow links, and a link's own mode says nothing about access: Linux shows
    // 0777 for each.
    if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) {
        return std::nullopt;
    }
    const char* const kind = S_ISDIR(status.st_mode) ? "folder" : "file";
    // The mask leaves at most four octal digits, such as "1777", plus the terminator.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    // A sticky folder too: others may add a plugin file to it.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return Finding{Finding::Severity::warning, file, DoctorCheck::permissions,
                       std::string("the ") + kind + " is group- or world-writable (mode " + mode +
                           "): users other than its owner can put code into the host"};
    }
    if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
        return Finding{Finding::Severity::warning, file, DoctorCheck::permissions,
                       std::string("the ") + kind + " (mode " + mode + ") is owned by user " +
                           std::to_string(status.st_uid) +
                           ", neither root nor the user running this check: that user can put code into the host"};
    }
    return std::nullopt;
}

}  // namespace navu::cli
