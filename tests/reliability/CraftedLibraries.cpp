/*
 * Makes unusable or altered plugin libraries in memory, starting from the bytes of a plugin that
 * was really built. A plugin can be cut short, marked for another processor or, on ELF systems,
 * edited field by field. For an edit, editedPlugin parses the headers and dynamic entries into an
 * ElfPluginEdit, lets the callback change them and has bytes() merge the changes into the content.
 * Nothing here writes to disk, so the built plugins stay as they are.
 */
#include "tests/reliability/CraftedLibraries.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <elf.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/PluginTree.h"

namespace navutest {

// Throws for a missing plugin, as an empty string would look to the tests like a damaged file and
// be refused for the wrong reason.
std::string builtPluginBytes(const std::string& fileStem) {
    std::ifstream file(builtPlugin(fileStem), std::ios::binary);
    if (!file) {
        throw std::runtime_error("test plugin not built: " + fileStem);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string truncatedPlugin(const std::string& fileStem, std::size_t length) {
    const std::string bytes = builtPluginBytes(fileStem);
    // Equal lengths are refused too, because they would return the intact plugin: of 1000 bytes,
    // at most 999 can be kept.
    if (length >= bytes.size()) {
        throw std::runtime_error("truncation longer than the plugin: " + fileStem);
    }
    return bytes.substr(0, length);
}

#ifdef _WIN32

namespace {

// The file header of a PE file (a DLL), found through the DOS header's
// pointer.
std::size_t fileHeaderOffset(const std::string& bytes, const std::string& fileStem) {
    IMAGE_DOS_HEADER dosHeader{};
    if (bytes.size() < sizeof dosHeader) {
        throw std::runtime_error("not a PE file: " + fileStem);
    }
    std::memcpy(&dosHeader, bytes.data(), sizeof dosHeader);
    const std::size_t signatureOffset = static_cast<std::size_t>(dosHeader.e_lfanew);
    // The size is checked before the comparison, which would throw out_of_range for an offset
    // behind the end. The signature needs its explicit length, since it contains NUL characters.
    if (dosHeader.e_magic != IMAGE_DOS_SIGNATURE || bytes.size() < signatureOffset + 4 + sizeof(IMAGE_FILE_HEADER) ||
        bytes.compare(signatureOffset, 4, std::string("PE\0\0", 4)) != 0) {
        throw std::runtime_error("not a PE file: " + fileStem);
    }
    return signatureOffset + 4;
}

}  // namespace

std::string pluginForAnotherArchitecture(const std::string& fileStem) {
    std::string bytes = builtPluginBytes(fileStem);
    const std::size_t machineOffset = fileHeaderOffset(bytes, fileStem) + offsetof(IMAGE_FILE_HEADER, Machine);
    const std::uint16_t otherMachine = IMAGE_FILE_MACHINE_ARM64;
    bytes[machineOffset] = static_cast<char>(otherMachine & 0xff);
    bytes[machineOffset + 1] = static_cast<char>(otherMachine >> 8);
    return bytes;
}

#else

// Returns the offset behind the last byte that a loadable segment takes from the file. Parts at
// 0x0 with 0x600 bytes and at 0x2df0 with 0x230 bytes give 0x3020; a cut below that loses loadable
// content, while one above it does not.
std::size_t loadableEnd(const std::string& fileStem) {
    const std::string bytes = builtPluginBytes(fileStem);
    Elf64_Ehdr header{};
    if (bytes.size() < sizeof header || bytes[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error("not a 64-bit ELF file: " + fileStem);
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    std::size_t end = 0;
    for (unsigned index = 0; index < header.e_phnum; ++index) {
        Elf64_Phdr segment{};
        std::memcpy(&segment, bytes.data() + header.e_phoff + index * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) {
            end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
        }
    }
    return end;
}

ElfPluginEdit::ElfPluginEdit(const std::string& fileStem) : fileStem(fileStem), fileBytes(builtPluginBytes(fileStem)) {
    if (fileBytes.size() < sizeof header || fileBytes[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error("not a 64-bit ELF file: " + fileStem);
    }
    std::memcpy(&header, fileBytes.data(), sizeof header);
    programHeaders.resize(header.e_phnum);
    std::memcpy(programHeaders.data(), fileBytes.data() + header.e_phoff, programHeaders.size() * sizeof(Elf64_Phdr));
    const Elf64_Phdr& dynamic = segment(PT_DYNAMIC);
    // Remembered now, because an edit may move or retype the PT_DYNAMIC header while the entries
    // still belong at their old place in the file.
    dynamicOffset = dynamic.p_offset;
    // An entry takes 16 bytes, so a segment of 0x1d0 bytes holds 29, DT_NULL padding included.
    dynamicEntries.resize(dynamic.p_filesz / sizeof(Elf64_Dyn));
    std::memcpy(dynamicEntries.data(), fileBytes.data() + dynamicOffset, dynamicEntries.size() * sizeof(Elf64_Dyn));
}

Elf64_Phdr& ElfPluginEdit::segment(std::uint32_t type, unsigned occurrence) {
    for (Elf64_Phdr& programHeader : programHeaders) {
        // The count goes down only at headers of the right type, so occurrence 1 skips the first
        // match and returns the second.
        if (programHeader.p_type == type && occurrence-- == 0) {
            return programHeader;
        }
    }
    throw std::runtime_error("no such program header: " + std::to_string(type));
}

// Returns the first entry with the tag; of several DT_NEEDED entries only that one is reached.
Elf64_Dyn& ElfPluginEdit::entry(std::int64_t tag) {
    for (Elf64_Dyn& dynamicEntry : dynamicEntries) {
        if (dynamicEntry.d_tag == tag) {
            return dynamicEntry;
        }
    }
    throw std::runtime_error("no such dynamic entry: " + std::to_string(tag));
}

void ElfPluginEdit::remove(std::int64_t tag) {
    for (auto it = dynamicEntries.begin(); it != dynamicEntries.end(); ++it) {
        if (it->d_tag == tag) {
            dynamicEntries.erase(it);
            // Later entries move up and a DT_NULL fills the end, so the block keeps its size.
            // Overwriting the entry in place with DT_NULL would instead end the list there and
            // hide all that follow.
            dynamicEntries.push_back(Elf64_Dyn{DT_NULL, {0}});
            return;
        }
    }
    throw std::runtime_error("no such dynamic entry: " + std::to_string(tag));
}

std::string ElfPluginEdit::bytes() const {
    // Only what was changed is written, so that a test may cut or overwrite
    // the content itself.
    std::string edited = fileBytes;
    // Read again from the built plugin, since the callback may have changed fileBytes through
    // content().
    const std::string original = builtPluginBytes(fileStem);
    const auto writeChanged = [&](std::uint64_t offset, const void* data, std::size_t size) {
        // Compared with the original, not with the edited content: otherwise untouched headers
        // would be restored over a cut or zeroed part. A range that did change must still lie
        // inside the content, as memcpy checks no bounds.
        if (original.compare(offset, size, static_cast<const char*>(data), size) != 0) {
            std::memcpy(&edited[offset], data, size);
        }
    };
    writeChanged(header.e_phoff, programHeaders.data(), programHeaders.size() * sizeof(Elf64_Phdr));
    writeChanged(dynamicOffset, dynamicEntries.data(), dynamicEntries.size() * sizeof(Elf64_Dyn));
    return edited;
}

std::string editedPlugin(const std::string& fileStem, const std::function<void(ElfPluginEdit&)>& edit) {
    ElfPluginEdit plugin(fileStem);
    edit(plugin);
    return plugin.bytes();
}

std::string pluginForAnotherArchitecture(const std::string& fileStem) {
    std::string bytes = builtPluginBytes(fileStem);
#if defined(__aarch64__)
    const std::uint16_t otherMachine = EM_X86_64;
#else
    const std::uint16_t otherMachine = EM_AARCH64;
#endif
    // e_machine follows e_ident and e_type in both ELF classes; the test
    // plugins are little-endian like their host.
    const std::size_t machineOffset = EI_NIDENT + sizeof(std::uint16_t);
    // The low byte comes first: EM_AARCH64, 183, is stored as 0xb7 and 0x00 at offsets 18 and 19.
    bytes[machineOffset] = static_cast<char>(otherMachine & 0xff);
    bytes[machineOffset + 1] = static_cast<char>(otherMachine >> 8);
    return bytes;
}

#endif

}  // namespace navutest
