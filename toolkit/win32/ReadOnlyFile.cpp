/*
 * Wraps one Win32 file handle for reading at given offsets and for telling files apart. A handle
 * opened from a path is closed on destruction, while a borrowed one is left to its owner. Reads
 * and identity both go through that handle, so they concern the same file.
 */
#include "toolkit/ReadOnlyFile.h"

#include <windows.h>

namespace navu::tools {

namespace {

HANDLE asHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

const std::intptr_t kNotOpen = -1;

}  // namespace

// A failed open yields INVALID_HANDLE_VALUE, which equals kNotOpen, so nothing is thrown and
// callers ask isOpen.
ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : handle(reinterpret_cast<std::intptr_t>(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))),
      owned(true) {}

ReadOnlyFile::ReadOnlyFile(std::intptr_t handle, bool owned) : handle(handle), owned(owned) {}

ReadOnlyFile ReadOnlyFile::borrowing(std::intptr_t nativeHandle) {
    return ReadOnlyFile(nativeHandle, false);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (owned && handle != kNotOpen) {
        ::CloseHandle(asHandle(handle));
    }
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle(other.handle), owned(other.owned) {
    // Without this reset both objects would close the same handle.
    other.handle = kNotOpen;
    other.owned = false;
}

bool ReadOnlyFile::isOpen() const {
    return handle != kNotOpen;
}

std::int64_t ReadOnlyFile::read(std::uint64_t offset, void* buffer, std::size_t size, std::string& error) const {
    OVERLAPPED at{};
    // The offset is split into halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    // ReadFile counts in 32 bits, and a plain cast would turn 4 GiB into 0. Larger requests are
    // cut to 1 GiB, so callers must go by the returned count.
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (::ReadFile(asHandle(handle), buffer, wanted, &count, &at) == 0) {
        const DWORD code = ::GetLastError();
        // With an explicit offset, reading at or past the end fails with this code; it becomes 0,
        // with error untouched.
        if (code == ERROR_HANDLE_EOF) {
            return 0;
        }
        error = "Systemfehler " + std::to_string(code);
        return -1;
    }
    return count;
}

std::optional<FileIdentity> ReadOnlyFile::identity() const {
    BY_HANDLE_FILE_INFORMATION information{};
    // The change time, which no program can set back, is only in the basic
    // information (Windows Vista and later).
    FILE_BASIC_INFO basic{};
    if (handle == kNotOpen || ::GetFileInformationByHandle(asHandle(handle), &information) == 0 ||
        ::GetFileInformationByHandleEx(asHandle(handle), FileBasicInfo, &basic, sizeof basic) == 0) {
        return std::nullopt;
    }
    // Widened first, since shifting a 32-bit DWORD by 32 is undefined.
    const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    return FileIdentity{information.dwVolumeSerialNumber, join(information.nFileIndexHigh, information.nFileIndexLow),
                        join(information.nFileSizeHigh, information.nFileSizeLow),
                        static_cast<std::int64_t>(join(information.ftLastWriteTime.dwHighDateTime,
                                                       information.ftLastWriteTime.dwLowDateTime)),
                        basic.ChangeTime.QuadPart};
}

std::intptr_t ReadOnlyFile::nativeHandle() const {
    return handle;
}

}  // namespace navu::tools
