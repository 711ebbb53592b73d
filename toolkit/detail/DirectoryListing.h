#pragma once

// Internal to navutools: what the platform's directory reading hands to
// DirectoryNames, which sorts it and reports failures the same way everywhere.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/DirectoryIdentity.h"

namespace navu::tools::detail {

// The names of a directory's entries one after the other in one text, and
// for each kind of entry where its names lie in it: a directory of thousands
// of files costs a few allocations, not one per name.
class DirectoryListing {
public:
    struct Name {
        std::size_t offset;
        std::size_t length;
    };

    // Room for a directory of a few dozen entries from the start: a walk
    // reads hundreds of such directories, and growing step by step would
    // reallocate each list several times in every one of them.
    DirectoryListing() {
        names.reserve(1024);
        files.reserve(32);
        directories.reserve(8);
    }

    void addFile(std::string_view name) { files.push_back(add(name)); }
    void addDirectory(std::string_view name) { directories.push_back(add(name)); }
    // An entry whose name the narrow strings cannot hold, written with
    // escapes for the characters they lack.
    void addUnrepresentable(std::string_view escapedName) { unrepresentable.push_back(add(escapedName)); }

    std::string names;
    std::vector<Name> files;
    std::vector<Name> directories;
    std::vector<Name> unrepresentable;
    DirectoryIdentity identity;

private:
    Name add(std::string_view name) {
        const Name added{names.size(), name.size()};
        names.append(name);
        return added;
    }
};

// Reads the entries directly in `dir` into `listing`, in the file system's
// order. False when the directory cannot be read or the reading broke off,
// with the reason in `reason`; `listing` is then to be discarded.
bool readDirectory(const std::string& dir, DirectoryListing& listing, std::string& reason);

inline bool isSelfOrParent(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace navu::tools::detail
