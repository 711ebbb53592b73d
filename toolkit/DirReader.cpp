// What DirReader does the same on every platform: the order of its lists and
// the report of a directory that cannot be read. Reading the directory is
// platform code.
#include "toolkit/DirReader.h"

#include "toolkit/Logger.h"
#include "toolkit/detail/DirectoryListing.h"

namespace navu::tools {

namespace {

void logUnreadable(const std::string& dir, const std::string& reason) {
    Logger* logger = Logger::getInstance("navu.tools");
    if (logger->isEnabled(NAVU_LOG_WARNING)) {
        logger->log("DirReader  Verzeichnis kann nicht gelesen werden: " + dir + ": " + reason, NAVU_LOG_WARNING);
    }
}

}  // namespace

DirReader::DirReader(const std::string& dir) {
    detail::DirectoryListing listing;
    std::string reason;
    // A read that broke off half way is not passed on as a smaller directory.
    if (!detail::readDirectory(dir, listing, reason)) {
        logUnreadable(dir, reason);
        return;
    }
    // The file system's own order differs between systems; byte order makes
    // the result the same everywhere.
    listing.files.sort();
    listing.directories.sort();
    listing.unrepresentable.sort();
    files.swap(listing.files);
    directories.swap(listing.directories);
    unrepresentable.swap(listing.unrepresentable);
    identity = listing.identity;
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
