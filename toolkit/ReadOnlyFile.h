#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/FileIdentity.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// A file open for reading: opened by path and closed with the object, or
// borrowed from an open descriptor (POSIX) or handle (Windows) that stays
// its owner's. Reads do not move a position that others see. Not copyable.
class NAVU_TOOLS_API ReadOnlyFile {
public:
    // Opens `path` without blocking (a FIFO or device in a file's place is
    // open at once, and reads of it fail). isOpen tells whether that worked.
    explicit ReadOnlyFile(const std::string& path);
    // Borrows `nativeHandle`: a file descriptor on POSIX systems, a HANDLE on Windows.
    static ReadOnlyFile borrowing(std::intptr_t nativeHandle);
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const;
    // Reads up to `size` bytes from `offset` into `buffer`: the count read,
    // 0 at the end of the file, or -1 when the system failed (then `error` says why).
    std::int64_t read(std::uint64_t offset, void* buffer, std::size_t size, std::string& error) const;
    // The file's identity now; empty when the system cannot tell it.
    std::optional<FileIdentity> identity() const;
    // The descriptor or HANDLE, for checks of the system's own (a code
    // signature check takes the handle); -1 where the file is not open.
    std::intptr_t nativeHandle() const;

private:
    ReadOnlyFile(std::intptr_t handle, bool owned);

    std::intptr_t handle;
    bool owned;
};

}  // namespace navu::tools
