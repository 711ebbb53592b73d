#pragma once

#include <cstdint>
#include <tuple>

namespace navu::tools {

// What makes a directory the same directory however it is reached: its device
// and its inode (on Windows: volume serial and file index).
struct DirectoryIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator<(const DirectoryIdentity& a, const DirectoryIdentity& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    }
    friend bool operator==(const DirectoryIdentity& a, const DirectoryIdentity& b) {
        return a.device == b.device && a.inode == b.inode;
    }
};

}  // namespace navu::tools
