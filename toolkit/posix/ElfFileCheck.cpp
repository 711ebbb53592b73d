/*
 * Looks in an ELF file for a loadable segment whose bytes run past the end of the file, and
 * returns the reason as text or an empty string. findTruncatedElfSegment opens the file, takes its
 * size from fstat and checks magic and byte order, then picks the 32-bit or 64-bit header types
 * for checkSegments. All contents are read through FileStart, which borrows the descriptor, so the
 * ReadOnlyFile has to outlive it.
 */
#include "toolkit/posix/ElfFileCheck.h"

#include <elf.h>
#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace navu::tools::detail {

namespace {

// Closes the descriptor when the check ends.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return descriptor >= 0; }
    int get() const { return descriptor; }

private:
    int descriptor;
};

// The check runs before every load, so it reads the file with as few calls as
// it can: the header and, as a rule, the whole program header table come with
// the first read.
class FileStart {
public:
    explicit FileStart(int descriptor) : descriptor(descriptor) {
        const ssize_t count = ::pread(descriptor, bytes, sizeof bytes, 0);
        // A failed read leaves length at 0, so copy then goes back to the file for its bytes.
        length = count > 0 ? static_cast<std::size_t>(count) : 0;
    }

    // Copies `size` bytes from `offset` of the file; false when the file ends first.
    bool copy(std::uint64_t offset, void* target, std::size_t size) const {
        // Comparing offset first keeps length - offset from wrapping below zero. A range that lies
        // only partly in the buffer is read whole from the file.
        if (offset <= length && size <= length - offset) {
            std::memcpy(target, bytes + offset, size);
            return true;
        }
        const ssize_t count = ::pread(descriptor, target, size, static_cast<off_t>(offset));
        return count == static_cast<ssize_t>(size);
    }

private:
    int descriptor;
    unsigned char bytes[4096];
    std::size_t length;
};

template <class Header, class ProgramHeader>
std::string checkSegments(const FileStart& file, std::uint64_t fileSize) {
    Header header{};
    // The entry size has to match the struct, because the loop below steps through the table by
    // sizeof segment.
    if (!file.copy(0, &header, sizeof header) || header.e_phentsize != sizeof(ProgramHeader)) {
        return std::string();
    }
    for (unsigned index = 0; index < header.e_phnum; ++index) {
        ProgramHeader segment{};
        if (!file.copy(header.e_phoff + std::uint64_t{index} * sizeof segment, &segment, sizeof segment)) {
            return std::string();
        }
        // Subtracting, instead of adding offset and size, cannot overflow on huge values. In a
        // file of 5000 bytes, a segment at 4096 with p_filesz 1000 is refused, as only 904 bytes
        // remain.
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)) {
            return "Ladbares Segment reicht ueber das Dateiende hinaus, die Datei ist unvollstaendig";
        }
    }
    return std::string();
}

}  // namespace

std::string findTruncatedElfSegment(const std::string& path) {
    const ReadOnlyFile file(path);
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || status.st_size < 0) {
        return std::string();
    }
    const FileStart start(file.get());
    unsigned char identification[EI_NIDENT] = {};
    if (!start.copy(0, identification, sizeof identification) ||
        std::memcmp(identification, ELFMAG, SELFMAG) != 0) {
        return std::string();
    }
    const unsigned char hostByteOrder = BYTE_ORDER == LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    // The header fields are used without byte swapping, so only a file in the host's order can be
    // judged.
    if (identification[EI_DATA] != hostByteOrder) {
        return std::string();
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    switch (identification[EI_CLASS]) {
        case ELFCLASS64:
            return checkSegments<Elf64_Ehdr, Elf64_Phdr>(start, fileSize);
        case ELFCLASS32:
            return checkSegments<Elf32_Ehdr, Elf32_Phdr>(start, fileSize);
        default:
            return std::string();
    }
}

}  // namespace navu::tools::detail
