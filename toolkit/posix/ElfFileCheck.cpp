#include "toolkit/posix/ElfFileCheck.h"

#include <elf.h>
#include <endian.h>

#include <cstdint>
#include <cstring>
#include <fstream>

namespace navu::tools::detail {

namespace {

bool readAt(std::ifstream& file, std::uint64_t offset, void* target, std::size_t size) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(target), static_cast<std::streamsize>(size));
    return file.gcount() == static_cast<std::streamsize>(size);
}

template <class Header, class ProgramHeader>
std::string checkSegments(std::ifstream& file, std::uint64_t fileSize) {
    Header header{};
    if (!readAt(file, 0, &header, sizeof header) || header.e_phentsize != sizeof(ProgramHeader)) {
        return std::string();
    }
    for (unsigned index = 0; index < header.e_phnum; ++index) {
        ProgramHeader segment{};
        if (!readAt(file, header.e_phoff + std::uint64_t{index} * sizeof segment, &segment, sizeof segment)) {
            return std::string();
        }
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)) {
            return "Ladbares Segment reicht ueber das Dateiende hinaus, die Datei ist unvollstaendig";
        }
    }
    return std::string();
}

}  // namespace

std::string findTruncatedElfSegment(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return std::string();
    }
    const std::streamoff end = file.tellg();
    if (end < 0) {
        return std::string();
    }
    unsigned char identification[EI_NIDENT] = {};
    if (!readAt(file, 0, identification, sizeof identification) ||
        std::memcmp(identification, ELFMAG, SELFMAG) != 0) {
        return std::string();
    }
    const unsigned char hostByteOrder = BYTE_ORDER == LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    if (identification[EI_DATA] != hostByteOrder) {
        return std::string();
    }
    const auto fileSize = static_cast<std::uint64_t>(end);
    switch (identification[EI_CLASS]) {
        case ELFCLASS64:
            return checkSegments<Elf64_Ehdr, Elf64_Phdr>(file, fileSize);
        case ELFCLASS32:
            return checkSegments<Elf32_Ehdr, Elf32_Phdr>(file, fileSize);
        default:
            return std::string();
    }
}

}  // namespace navu::tools::detail
