#pragma once

#include <cstdint>
#include <tuple>

namespace navu::tools {

// What tells one state of a file from another: the file itself (device and
// inode) and its content as far as the file system tells (size and time of
// the last modification, in nanoseconds since the epoch). A file renamed
// over another or written in place has another identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return std::tie(a.device, a.inode, a.size, a.modificationTime) ==
               std::tie(b.device, b.inode, b.size, b.modificationTime);
    }
    friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
};

}  // namespace navu::tools
