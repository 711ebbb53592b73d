// Reads a directory with FindFirstFileW and FindNextFileW. The library's
// narrow strings are in the ANSI code page, as every narrow Windows API
// takes them; the names are read in UTF-16 and converted without best-fit
// mapping, so that a name outside the code page is reported instead of being
// turned into another name ("Łodz" into "Lodz") that leads nowhere. The
// attributes the search reports are trusted; only reparse points (symbolic
// links and junctions) cost an extra look at what they point to.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <system_error>
#include <type_traits>

#include "toolkit/detail/DirectoryListing.h"

namespace navu::tools::detail {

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

std::wstring toWide(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// `text` in the ANSI code page; false when a character has no exact
// equivalent there.
bool toNarrow(const wchar_t* text, std::size_t length, std::string& narrow) {
    narrow.clear();
    if (length == 0) {
        return true;
    }
    // The UTF-8 code page takes neither flag nor default character; it
    // lacks only what is not Unicode, such as an unpaired surrogate.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(length);
    const int narrowLength = ::WideCharToMultiByte(CP_ACP, flags, text, size, nullptr, 0, nullptr, usedDefaultOut);
    if (narrowLength == 0 || usedDefault) {
        return false;
    }
    narrow.resize(static_cast<std::size_t>(narrowLength));
    ::WideCharToMultiByte(CP_ACP, flags, text, size, narrow.data(), narrowLength, nullptr, nullptr);
    return true;
}

// The name with each character that the code page lacks written as \uXXXX.
std::string escaped(const wchar_t* name) {
    std::string text;
    std::string character;
    for (const wchar_t* unit = name; *unit != L'\0'; ++unit) {
        if (toNarrow(unit, 1, character)) {
            text += character;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(*unit));
            text += escape;
        }
    }
    return text;
}

bool isSeparator(wchar_t character) {
    return character == L'\\' || character == L'/';
}

std::wstring joined(const std::wstring& dir, const wchar_t* name) {
    if (!dir.empty() && !isSeparator(dir.back()) && dir.back() != L':') {
        return dir + L'\\' + name;
    }
    return dir + name;
}

// Opens what `path` finally refers to, following reparse points; directories
// need the backup-semantics flag to be opened at all.
FileHandle openFollowingLinks(const std::wstring& path) {
    HANDLE file =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
EntryKind kindOfEntry(const std::wstring& dir, const WIN32_FIND_DATAW& entry) {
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

bool isSelfOrParent(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The reason is given in the portable words of the C library where the
// system's code has an equivalent ("No such file or directory"), so that the
// message reads the same on every platform; otherwise in the system's words.
bool fail(DWORD error, std::string& reason) {
    reason = std::system_category().default_error_condition(static_cast<int>(error)).message();
    return false;
}

}  // namespace

bool readDirectory(const std::string& dir, DirectoryListing& listing, std::string& reason) {
    // The search pattern would turn an empty name into the current
    // directory's contents, which were not asked for.
    if (dir.empty()) {
        return fail(ERROR_PATH_NOT_FOUND, reason);
    }
    const std::wstring wideDir = toWide(dir);
    const FileHandle directory = openFollowingLinks(wideDir);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!directory || ::GetFileInformationByHandle(directory.get(), &information) == 0) {
        return fail(::GetLastError(), reason);
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return fail(ERROR_DIRECTORY, reason);
    }
    WIN32_FIND_DATAW entry{};
    const SearchHandle search([&]() -> HANDLE {
        HANDLE first = ::FindFirstFileW(joined(wideDir, L"*").c_str(), &entry);
        return first == INVALID_HANDLE_VALUE ? nullptr : first;
    }());
    if (!search) {
        const DWORD error = ::GetLastError();
        // The root of an empty drive has not even "." and "..".
        if (error != ERROR_FILE_NOT_FOUND) {
            return fail(error, reason);
        }
    } else {
        std::string name;
        do {
            if (isSelfOrParent(entry.cFileName)) {
                continue;
            }
            const EntryKind kind = kindOfEntry(wideDir, entry);
            if (kind == EntryKind::other) {
                continue;
            }
            if (!toNarrow(entry.cFileName, std::wcslen(entry.cFileName), name)) {
                listing.addUnrepresentable(escaped(entry.cFileName));
            } else if (kind == EntryKind::file) {
                listing.addFile(name);
            } else {
                listing.addDirectory(name);
            }
        } while (::FindNextFileW(search.get(), &entry) != 0);
        const DWORD error = ::GetLastError();
        if (error != ERROR_NO_MORE_FILES) {
            return fail(error, reason);
        }
    }
    const std::uint64_t fileIndex =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    listing.identity = DirectoryIdentity{static_cast<std::uint64_t>(information.dwVolumeSerialNumber), fileIndex};
    return true;
}

}  // namespace navu::tools::detail
