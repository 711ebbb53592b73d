// The lists of DirReader, copied from the listing that reads and sorts a
// directory for every platform.
#include "toolkit/DirReader.h"

#include "toolkit/DirectoryNames.h"

namespace navu::tools {

DirReader::DirReader(const std::string& dir) {
    const DirectoryNames listing(dir);
    files.assign(listing.getFiles().begin(), listing.getFiles().end());
    directories.assign(listing.getDirectories().begin(), listing.getDirectories().end());
    unrepresentable.assign(listing.getUnrepresentableEntries().begin(), listing.getUnrepresentableEntries().end());
    identity = listing.getIdentity();
}

const std::list<std::string>& DirReader::getFiles() const {
    return files;
}

const std::list<std::string>& DirReader::getDirectories() const {
    return directories;
}

const std::list<std::string>& DirReader::getUnrepresentableEntries() const {
    return unrepresentable;
}

const std::optional<DirectoryIdentity>& DirReader::getIdentity() const {
    return identity;
}

}  // namespace navu::tools
