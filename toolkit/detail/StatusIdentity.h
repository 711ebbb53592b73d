#pragma once

// Internal to navutools on POSIX systems: the one way a file's status becomes
// its identity, for the file check and the read-only file alike.

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

#include "toolkit/FileIdentity.h"

namespace navu::tools::detail {

inline std::int64_t nanosecondsOf(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

inline FileIdentity identityOfStatus(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size), nanosecondsOf(status.st_mtim),
                        nanosecondsOf(status.st_ctim)};
}

}  // namespace navu::tools::detail
