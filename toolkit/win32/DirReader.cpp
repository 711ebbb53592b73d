// Reads a directory with FindFirstFile and FindNextFile. The attributes the
// search reports are trusted; only reparse points (symbolic links and
// junctions) cost an extra look at what they point to.
#include "toolkit/DirReader.h"

#include <windows.h>

#include <memory>
#include <system_error>
#include <type_traits>

#include "toolkit/Logger.h"

namespace navu::tools {

namespace {

struct SearchCloser {
    void operator()(HANDLE search) const { ::FindClose(search); }
};
using SearchHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, SearchCloser>;

struct FileCloser {
    void operator()(HANDLE file) const { ::CloseHandle(file); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FileCloser>;

enum class EntryKind { file, directory, other };

bool isSeparator(char character) {
    return character == '\\' || character == '/';
}

std::string joined(const std::string& dir, const char* name) {
    if (!dir.empty() && !isSeparator(dir.back()) && dir.back() != ':') {
        return dir + '\\' + name;
    }
    return dir + name;
}

// Opens what `path` finally refers to, following reparse points; directories
// need the backup-semantics flag to be opened at all.
FileHandle openFollowingLinks(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return FileHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

EntryKind kindOfAttributes(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EntryKind::directory;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return EntryKind::other;
    }
    return EntryKind::file;
}

// A link counts as its target; a dangling or unreadable one as other, which
// is skipped.
EntryKind kindOfEntry(const std::string& dir, const WIN32_FIND_DATAA& entry) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return kindOfAttributes(entry.dwFileAttributes);
    }
    const FileHandle target = openFollowingLinks(joined(dir, entry.cFileName));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!target || ::GetFileInformationByHandle(target.get(), &information) == 0) {
        return EntryKind::other;
    }
    return kindOfAttributes(information.dwFileAttributes);
}

bool isSelfOrParent(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The reason is given in the portable words of the C library where the
// system's code has an equivalent ("No such file or directory"), so that the
// message reads the same on every platform; otherwise in the system's words.
void logUnreadable(const std::string& dir, DWORD error) {
    Logger* logger = Logger::getInstance("navu.tools");
    if (logger->isEnabled(NAVU_LOG_WARNING)) {
        const std::string reason = std::system_category().default_error_condition(static_cast<int>(error)).message();
        logger->log("DirReader  Verzeichnis kann nicht gelesen werden: " + dir + ": " + reason, NAVU_LOG_WARNING);
    }
}

}  // namespace

DirReader::DirReader(const std::string& dir) {
    // The search pattern would turn an empty name into the current
    // directory's contents, which were not asked for.
    if (dir.empty()) {
        logUnreadable(dir, ERROR_PATH_NOT_FOUND);
        return;
    }
    const FileHandle directory = openFollowingLinks(dir);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!directory || ::GetFileInformationByHandle(directory.get(), &information) == 0) {
        logUnreadable(dir, ::GetLastError());
        return;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        logUnreadable(dir, ERROR_DIRECTORY);
        return;
    }
    WIN32_FIND_DATAA entry{};
    const SearchHandle search(
        [&]() -> HANDLE {
            HANDLE first = ::FindFirstFileA(joined(dir, "*").c_str(), &entry);
            return first == INVALID_HANDLE_VALUE ? nullptr : first;
        }());
    if (!search) {
        const DWORD error = ::GetLastError();
        // The root of an empty drive has not even "." and "..".
        if (error != ERROR_FILE_NOT_FOUND) {
            logUnreadable(dir, error);
            return;
        }
    } else {
        do {
            if (isSelfOrParent(entry.cFileName)) {
                continue;
            }
            switch (kindOfEntry(dir, entry)) {
                case EntryKind::file:
                    files.emplace_back(entry.cFileName);
                    break;
                case EntryKind::directory:
                    directories.emplace_back(entry.cFileName);
                    break;
                case EntryKind::other:
                    break;
            }
        } while (::FindNextFileA(search.get(), &entry) != 0);
        // A read that broke off half way is not passed on as a smaller directory.
        const DWORD error = ::GetLastError();
        if (error != ERROR_NO_MORE_FILES) {
            files.clear();
            directories.clear();
            logUnreadable(dir, error);
            return;
        }
    }
    // The search returns the file system's own order; byte order makes the
    // result the same everywhere.
    files.sort();
    directories.sort();
    const std::uint64_t fileIndex =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity = DirectoryIdentity{static_cast<std::uint64_t>(information.dwVolumeSerialNumber), fileIndex};
}

}  // namespace navu::tools
