// What the directory listings do the same on every platform: the order of
// their names and the report of a directory that cannot be read. Reading the
// directory is platform code.
#include "toolkit/DirectoryNames.h"

#include <algorithm>
#include <cstdint>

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

// A name and the eight bytes of it from one offset on, as one number in
// which the first byte counts most; past the name's end a byte counts as 0.
struct SortKey {
    std::uint64_t bytes;
    std::string_view name;
};

// The length of the beginning the names of all `keys` share.
std::size_t sharedBeginning(const std::vector<SortKey>& keys) {
    if (keys.empty()) {
        return 0;
    }
    const std::string_view first = keys.front().name;
    std::size_t length = first.size();
    for (const SortKey& key : keys) {
        const std::string_view name = key.name;
        // As a rule the name has the whole beginning: one comparison of it.
        if (name.substr(0, length) != first.substr(0, length)) {
            const std::size_t most = std::min(length, name.size());
            length = static_cast<std::size_t>(std::mismatch(name.begin(), name.begin() + most, first.begin()).first -
                                              name.begin());
        }
    }
    return length;
}

std::uint64_t bytesAt(std::string_view name, std::size_t offset) {
    if (offset >= name.size()) {
        return 0;
    }
    const std::string_view part = name.substr(offset, 8);
    std::uint64_t bytes = 0;
    if (part.size() == 8) {
        // A fixed count the compiler turns into one load.
        for (std::size_t index = 0; index < 8; ++index) {
            bytes = (bytes << 8) | static_cast<unsigned char>(part[index]);
        }
        return bytes;
    }
    for (std::size_t index = 0; index < 8; ++index) {
        bytes = (bytes << 8) | (index < part.size() ? static_cast<unsigned char>(part[index]) : 0U);
    }
    return bytes;
}

using SortKeys = std::vector<SortKey>::iterator;

// Orders the keys from `first` to `last`, whose names agree in their first
// `offset` bytes, in byte order: by the eight bytes behind these, compared as
// numbers, and names of equal numbers by the eight bytes behind those in turn.
// A number is never greater for a name that comes first in byte order.
void sortFrom(SortKeys first, SortKeys last, std::size_t offset) {
    for (SortKeys key = first; key != last; ++key) {
        key->bytes = bytesAt(key->name, offset);
    }
    std::sort(first, last, [](const SortKey& one, const SortKey& other) { return one.bytes < other.bytes; });
    const std::size_t nextOffset = offset + 8;
    for (SortKeys run = first; run != last;) {
        SortKeys runEnd = run + 1;
        bool goesOn = run->name.size() > nextOffset;
        while (runEnd != last && runEnd->bytes == run->bytes) {
            goesOn = goesOn || runEnd->name.size() > nextOffset;
            ++runEnd;
        }
        // Names hold no byte of value 0: names of a run that all end here are one name.
        if (runEnd - run > 1 && goesOn) {
            sortFrom(run, runEnd, nextOffset);
        }
        run = runEnd;
    }
}

// The file system's own order differs between systems; byte order makes the
// result the same everywhere. The names of a directory tend to share long
// beginnings ("checkreg0001.dll", "checkreg0002.dll"), which the sort skips.
std::vector<std::string_view> sortedNames(const std::string& text,
                                          const std::vector<detail::DirectoryListing::Name>& names) {
    std::vector<SortKey> keys;
    keys.reserve(names.size());
    for (const detail::DirectoryListing::Name& name : names) {
        keys.push_back(SortKey{0, std::string_view(text.data() + name.offset, name.length)});
    }
    sortFrom(keys.begin(), keys.end(), sharedBeginning(keys));
    std::vector<std::string_view> views;
    views.reserve(keys.size());
    for (const SortKey& key : keys) {
        views.push_back(key.name);
    }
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
