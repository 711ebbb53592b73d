#pragma once

#include <cstdint>
#include <tuple>

namespace navu::tools {

// What tells one state of a file from another: the file itself (device and
// inode) and its content as far as the file system tells (size, time of the
// last modification and time of the last change of the file or its inode,
// each in the platform's units, nanoseconds since the epoch on POSIX
// systems). A file renamed over another or written in place has another
// identity, even when its modification time is set back: the change time
// cannot be set back, and moves with a change of mode, owner or links too.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0;
    std::int64_t changeTime = 0;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return std::tie(a.device, a.inode, a.size, a.modificationTime, a.changeTime) ==
               std::tie(b.device, b.inode, b.size, b.modificationTime, b.changeTime);
    }
    friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
};

}  // namespace navu::tools
