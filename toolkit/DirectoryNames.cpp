// What the directory listings do the same on every platform: the order of
// their names and the report of a directory that cannot be read. Reading the
// directory is platform code.
#include "toolkit/DirectoryNames.h"

#include <algorithm>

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

// The file system's own order differs between systems; byte order makes the
// result the same everywhere. std::string_view compares through
// char_traits<char>, whose bytes compare as unsigned char.
std::vector<std::string_view> sortedNames(const std::string& text,
                                          const std::vector<detail::DirectoryListing::Name>& names) {
    std::vector<std::string_view> views;
    views.reserve(names.size());
    for (const detail::DirectoryListing::Name& name : names) {
        views.emplace_back(text.data() + name.offset, name.length);
    }
    std::sort(views.begin(), views.end());
    return views;
}

}  // namespace

DirectoryNames::DirectoryNames(const std::string& dir) : DirectoryNames(dir, UnreadableReport::logged) {}

DirectoryNames::DirectoryNames(const std::string& dir, UnreadableReport report) {
    detail::DirectoryListing listing;
    std::string reason;
    // A read that broke off half way is not passed on as a smaller directory.
    if (!detail::readDirectory(dir, listing, reason)) {
        if (report == UnreadableReport::logged) {
            logUnreadable(dir, reason);
        }
        return;
    }
    names.swap(listing.names);
    files = sortedNames(names, listing.files);
    directories = sortedNames(names, listing.directories);
    unrepresentable = sortedNames(names, listing.unrepresentable);
    identity = listing.identity;
}

const std::vector<std::string_view>& DirectoryNames::getFiles() const {
    return files;
}

const std::vector<std::string_view>& DirectoryNames::getDirectories() const {
    return directories;
}

const std::vector<std::string_view>& DirectoryNames::getUnrepresentableEntries() const {
    return unrepresentable;
}

const std::optional<DirectoryIdentity>& DirectoryNames::getIdentity() const {
    return identity;
}

}  // namespace navu::tools
