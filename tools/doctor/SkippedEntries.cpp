/*
 * Compares a folder's real entries with the listing the library made of it and warns about those
 * left out that look intended for it. The listing decides what counts as skipped, while the file
 * system is asked only for the reason. An unreadable folder yields a single finding and ends the
 * check; otherwise the unlisted names are gathered first and then judged one by one.
 */
#include "tools/doctor/SkippedEntries.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "plugin2/rules/PluginFileNames.h"
#include "toolkit/DirReader.h"
#include "toolkit/PathFunctions.h"

namespace navu::cli {

namespace {

namespace fs = std::filesystem;

// Returns a phrase that completes "is ..." or "a symbolic link to ...". It is given the status of
// the link's target, so a link is described by what it leads to.
std::string kindOf(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::socket:
            return "a socket";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        default:
            return "neither a regular file nor a folder";
    }
}

}  // namespace

std::vector<Finding> checkSkippedEntries(const std::string& directory, const navu::tools::DirReader& listing,
                                         const std::function<std::string(const std::string&)>& fileOf) {
    std::vector<Finding> findings;
    std::error_code error;
    fs::directory_iterator entry(directory, error);
    // The library's view decides here, not the iterator opened above, whose error only supplies
    // the reason. If that opening worked after all, there is no system message and the text says
    // the folder went away.
    if (!listing.getIdentity()) {
        findings.push_back(Finding{Finding::Severity::warning, fileOf(directory), DoctorCheck::skipped,
                                   "is a folder the library cannot read (" +
                                       (error ? error.message() : std::string("it went away")) +
                                       "): it registers no plugin file in it"});
        return findings;
    }
    // The library decides what it skips; the system says why.
    std::set<std::string> listed(listing.getFiles().begin(), listing.getFiles().end());
    listed.insert(listing.getDirectories().begin(), listing.getDirectories().end());
    // Entries the library set apart as unrepresentable count as listed, so they get no finding
    // here.
    listed.insert(listing.getUnrepresentableEntries().begin(), listing.getUnrepresentableEntries().end());
    std::set<std::string> unlisted;
    // A failed increment sets the error and ends the loop without throwing; the names gathered
    // until then are still judged.
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (listed.count(name) == 0) {
            unlisted.insert(name);
        }
    }
    // In byte order, as the library lists what it takes.
    for (const std::string& name : unlisted) {
        const fs::path path = fs::path(directory) / name;
        std::error_code linkError;
        std::error_code targetError;
        // symlink_status looks at the entry itself and status follows it, so both are needed to
        // tell a link from its target. The error codes keep an entry that vanishes meanwhile from
        // throwing.
        const bool link = fs::is_symlink(fs::symlink_status(path, linkError));
        const fs::file_status target = fs::status(path, targetError);
        const bool pluginName =
            navu::plugin2::rules::pluginFileKind(name) != navu::plugin2::rules::PluginFileKind::none;
        std::string what;
        // Tested before targetError, because a missing target may set that as well. Links that
        // fail otherwise, such as those forming a loop, reach the next branch.
        if (link && target.type() == fs::file_type::not_found) {
            what = "a symbolic link to something that does not exist";
        } else if (link && targetError) {
            what = "a symbolic link that cannot be followed (" + targetError.message() + ")";
        } else if (pluginName) {
            what = (link ? "a symbolic link to " : "") + kindOf(target);
        } else {
            // Anything else without a plugin file's name, such as a stray socket, is skipped
            // without a warning.
            continue;
        }
        findings.push_back(Finding{Finding::Severity::warning, fileOf(navu::tools::getFullFileName(directory, name)),
                                   DoctorCheck::skipped,
                                   "is " + what + ": the library skips it" +
                                       (pluginName ? " though it is named like a plugin file" : "")});
    }
    return findings;
}

}  // namespace navu::cli
