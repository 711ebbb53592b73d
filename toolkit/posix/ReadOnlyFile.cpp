/*
 * Wraps a descriptor that is either opened and owned here or borrowed from the caller, with a
 * negative handle meaning not open. Reads carry their own offset, so they neither use nor move the
 * descriptor's file position.
 */
#include "toolkit/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "toolkit/detail/StatusIdentity.h"

namespace navu::tools {

// O_NONBLOCK keeps the open from waiting for a writer when the path is a fifo; O_CLOEXEC keeps the
// descriptor out of programs started by exec.
ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : handle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)), owned(true) {}

ReadOnlyFile::ReadOnlyFile(std::intptr_t handle, bool owned) : handle(handle), owned(owned) {}

ReadOnlyFile ReadOnlyFile::borrowing(std::intptr_t nativeHandle) {
    return ReadOnlyFile(nativeHandle, false);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (owned && handle >= 0) {
        ::close(static_cast<int>(handle));
    }
}

// The source gives up handle and ownership, so the descriptor is closed once.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle(other.handle), owned(other.owned) {
    other.handle = -1;
    other.owned = false;
}

bool ReadOnlyFile::isOpen() const {
    return handle >= 0;
}

// Returns 0 at the end of the file and possibly fewer bytes than asked before it; an interrupted
// call is repeated.
std::int64_t ReadOnlyFile::read(std::uint64_t offset, void* buffer, std::size_t size, std::string& error) const {
    for (;;) {
        const ssize_t count = ::pread(static_cast<int>(handle), buffer, size, static_cast<off_t>(offset));
        if (count >= 0) {
            return count;
        }
        if (errno != EINTR) {
            error = std::strerror(errno);
            return -1;
        }
    }
}

std::optional<FileIdentity> ReadOnlyFile::identity() const {
    struct stat status;  // filled by fstat, read only when it succeeded
    if (handle < 0 || ::fstat(static_cast<int>(handle), &status) != 0) {
        return std::nullopt;
    }
    return detail::identityOfStatus(status);
}

std::intptr_t ReadOnlyFile::nativeHandle() const {
    return handle;
}

}  // namespace navu::tools
