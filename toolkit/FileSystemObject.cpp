/*
 * Answers questions about one file-system entry and changes it, handing the stored path to
 * std::filesystem, to file streams and to detail::copyFile. Listings and changing operations end
 * in fail or succeed, which set or clear the shared lastError, so a success wipes the reason of an
 * earlier failure. The type checks and getSize leave lastError alone and can therefore serve as
 * checks inside other operations. Const operations write lastError too, without a lock, so threads
 * sharing one object need their own synchronisation.
 */
#include "toolkit/FileSystemObject.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "toolkit/detail/FileCopy.h"

namespace navu::tools {

namespace {

namespace fs = std::filesystem;

// Streams report no reason of their own; errno usually holds the one of the
// failed system call.
std::error_code lastStreamError() {
    if (errno != 0) {
        return std::error_code(errno, std::generic_category());
    }
    // With errno still 0 no system call gave a reason, and an error code of 0 would read as
    // success in the message.
    return std::make_error_code(std::io_errc::stream);
}

}  // namespace

FileSystemObject::FileSystemObject() = default;

FileSystemObject::FileSystemObject(const std::string& initialPath) : path(initialPath) {}

FileSystemObject::~FileSystemObject() = default;

void FileSystemObject::setPath(const std::string& newPath) {
    path = newPath;
}

std::string FileSystemObject::getPath() const {
    return path;
}

// A failed query counts as false. Links are followed, so a dangling link does not exist here
// although isSymbolicLink is true for it.
bool FileSystemObject::exists() const {
    std::error_code error;
    return fs::exists(fs::path(path), error);
}

bool FileSystemObject::isFile() const {
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

bool FileSystemObject::isDirectory() const {
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
}

bool FileSystemObject::isSymbolicLink() const {
    std::error_code error;
    // symlink_status examines the link itself; status would follow it and describe the target
    // instead.
    return fs::is_symlink(fs::symlink_status(fs::path(path), error));
}

// Zero stands for an empty file as well as for a directory, a missing entry or a failed query;
// isFile helps to tell them apart.
std::uint64_t FileSystemObject::getSize() const {
    if (!isFile()) {
        return 0;
    }
    std::error_code error;
    const std::uintmax_t size = fs::file_size(fs::path(path), error);
    // The file can vanish after the isFile check. file_size then returns the largest uintmax_t,
    // which must not pass for a size.
    return error ? 0 : static_cast<std::uint64_t>(size);
}

std::vector<std::string> FileSystemObject::listFiles() const {
    return listEntries(EntryKind::regularFile);
}

std::vector<std::string> FileSystemObject::listDirectories() const {
    return listEntries(EntryKind::directory);
}

// Both listings share this walk. An entry counts as what its link target is, so a link to a
// directory is listed among the directories, and sockets or devices appear in neither list.
std::vector<std::string> FileSystemObject::listEntries(EntryKind kind) const {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entry(fs::path(path), error);
    if (error) {
        fail("Verzeichnis kann nicht gelesen werden: ", error);
        return names;
    }
    // A failing increment ends the walk; the check after the loop reports it.
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        // status() follows symbolic links; a dangling one fails and is skipped.
        std::error_code statusError;
        const fs::file_status status = entry->status(statusError);
        const bool wanted = kind == EntryKind::regularFile ? fs::is_regular_file(status) : fs::is_directory(status);
        if (!statusError && wanted) {
            names.push_back(entry->path().filename().string());
        }
    }
    // Names gathered before the failure are dropped, so a partial listing is not mistaken for a
    // whole one.
    if (error) {
        fail("Verzeichnis kann nicht gelesen werden: ", error);
        return std::vector<std::string>();
    }
    // The iteration order of a directory is unspecified; sorting by bytes makes the result
    // repeatable.
    std::sort(names.begin(), names.end());
    succeed();
    return names;
}

bool FileSystemObject::createDirectories() {
    std::error_code error;
    fs::create_directories(fs::path(path), error);
    // An existing directory is a success. The extra check catches a path where something other
    // than a directory stands without create_directories having reported it.
    if (!error && !isDirectory()) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    return error ? fail("Verzeichnis kann nicht angelegt werden: ", error) : succeed();
}

bool FileSystemObject::remove() {
    std::error_code error;
    const bool removed = fs::remove(fs::path(path), error);
    // fs::remove treats a missing entry as no error and just returns false; here that is a failure
    // with a reason of its own.
    if (!error && !removed) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return error ? fail("Eintrag kann nicht entfernt werden: ", error) : succeed();
}

bool FileSystemObject::renameTo(const std::string& newPath) {
    std::error_code error;
    fs::rename(fs::path(path), fs::path(newPath), error);
    if (error) {
        return fail("Eintrag kann nicht umbenannt werden: ", error);
    }
    // The object follows the entry only after success, so a failure message names the old path and
    // the object still refers to it.
    path = newPath;
    return succeed();
}

bool FileSystemObject::copyTo(const std::string& targetPath, bool overwrite) const {
    std::error_code error;
    if (!isFile()) {
        // Something that exists but is no regular file, such as a directory, gives
        // invalid_argument; an absent entry gives no_such_file_or_directory.
        error = std::make_error_code(exists() ? std::errc::invalid_argument : std::errc::no_such_file_or_directory);
    } else {
        detail::copyFile(path, targetPath, overwrite, error);
    }
    return error ? fail("Datei kann nicht kopiert werden: ", error) : succeed();
}

bool FileSystemObject::readContent(std::string& content) const {
    if (!isFile()) {
        const std::errc reason = isDirectory() ? std::errc::is_a_directory : std::errc::no_such_file_or_directory;
        return fail("Datei kann nicht gelesen werden: ", std::make_error_code(reason));
    }
    // Library calls do not reset errno on success, so a leftover value from earlier work could
    // otherwise be reported as the reason.
    errno = 0;
    std::ifstream stream(path, std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.is_open() || stream.bad()) {
        return fail("Datei kann nicht gelesen werden: ", lastStreamError());
    }
    // The caller's string is replaced only here, so the failure returns above leave it untouched.
    content.swap(read);
    return succeed();
}

bool FileSystemObject::writeContent(const std::string& content) {
    return writeFile(content, false);
}

bool FileSystemObject::appendContent(const std::string& content) {
    return writeFile(content, true);
}

bool FileSystemObject::writeFile(const std::string& content, bool append) {
    errno = 0;
    std::ofstream stream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes buffered data, so a full disk may show up only now. The failure state
    // persists from opening and writing, which lets one check cover all three steps.
    stream.close();
    if (stream.fail()) {
        return fail("Datei kann nicht geschrieben werden: ", lastStreamError());
    }
    return succeed();
}

std::string FileSystemObject::getLastError() const {
    return lastError;
}

// The message is the operation's text, the path and the system's reason. Callers must run this
// while path still names the entry concerned.
bool FileSystemObject::fail(const std::string& message, const std::error_code& error) const {
    lastError = message + path + ": " + error.message();
    return false;
}

bool FileSystemObject::succeed() const {
    lastError.clear();
    return true;
}

}  // namespace navu::tools
