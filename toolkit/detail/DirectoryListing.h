#pragma once

// Internal to navutools: what the platform's directory reading hands to
// DirReader, which sorts it and reports failures the same way everywhere.

#include <list>
#include <string>

#include "toolkit/DirectoryIdentity.h"

namespace navu::tools::detail {

struct DirectoryListing {
    std::list<std::string> files;
    std::list<std::string> directories;
    // Entries whose names the narrow strings cannot hold, written with
    // escapes for the characters they lack.
    std::list<std::string> unrepresentable;
    DirectoryIdentity identity;
};

// Reads the entries directly in `dir` into `listing`, in the file system's
// order. False when the directory cannot be read or the reading broke off,
// with the reason in `reason`; `listing` is then to be discarded.
bool readDirectory(const std::string& dir, DirectoryListing& listing, std::string& reason);

inline bool isSelfOrParent(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace navu::tools::detail
