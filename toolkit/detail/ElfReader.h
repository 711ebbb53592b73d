#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "toolkit/LibrarySymbols.h"

namespace navu::tools::detail {

// Bounded reads of an ELF file of the host's class and byte order, open at a
// descriptor its owner keeps: every offset and size, the file's own ones
// included, is checked against the file's size, so a file cut short,
// zero-filled or crafted reads as missing, never beyond its end. The first
// read takes the file's first four pages: a system call costs as much as
// copying some 20 KiB more, and the headers, the dynamic entries and the
// hash tables of a real library lie there as a rule.
class ElfReader {
public:
    ElfReader(int descriptor, std::uint64_t fileSize);
    ElfReader(const ElfReader&) = delete;
    ElfReader& operator=(const ElfReader&) = delete;

    // Whether the file starts as an ELF file of the host's class and byte order.
    bool isHostElf() const;

    // Copies `size` bytes from `offset` of the file; false when the file ends first.
    bool copy(std::uint64_t offset, void* target, std::size_t size) const {
        if (offset <= length && size <= length - offset) {
            std::memcpy(target, bytes + offset, size);
            return true;
        }
        return copyFromFile(offset, target, size);
    }
    // The `size` bytes from `offset` when the first read holds them, else null.
    const unsigned char* held(std::uint64_t offset, std::uint64_t size) const {
        return offset <= length && size <= length - offset ? bytes + offset : nullptr;
    }
    std::uint64_t size() const { return fileSize; }

    // Calls `visit(tag, value)` for each dynamic entry of the `segmentSize`
    // bytes at `offset`, up to DT_NULL; false when they end first.
    template <class Visit>
    bool everyDynamicEntry(std::uint64_t offset, std::uint64_t segmentSize, const Visit& visit) const;

    // The names of the file's dynamic symbol table, which the loader binds
    // by: found as the loader finds it, through the dynamic segment, so that
    // a stripped library shows them too. Empty for a file that is no such
    // ELF file or whose tables do not lie in it.
    LibrarySymbols dynamicSymbols() const;

private:
    // The check reads the first read's bytes many times before every load:
    // only what lies beyond them costs a call.
    bool copyFromFile(std::uint64_t offset, void* target, std::size_t size) const;

    int descriptor;
    std::uint64_t fileSize;
    unsigned char bytes[16384];
    std::size_t length;
};

template <class Visit>
bool ElfReader::everyDynamicEntry(std::uint64_t offset, std::uint64_t segmentSize, const Visit& visit) const {
    // An entry is a tag and a value, each as wide as an address of the host.
    struct Entry {
        std::intptr_t tag;
        std::uintptr_t value;
    };
    const std::uint64_t count = segmentSize / sizeof(Entry);
    // Real libraries have a few dozen entries, which the first read holds as
    // a rule; a crafted size costs reads, not memory.
    constexpr std::uint64_t kChunk = 64;
    Entry chunk[kChunk];
    for (std::uint64_t first = 0; first < count; first += kChunk) {
        const std::size_t inChunk = static_cast<std::size_t>(count - first < kChunk ? count - first : kChunk);
        const std::uint64_t chunkOffset = offset + first * sizeof(Entry);
        const unsigned char* source = held(chunkOffset, inChunk * sizeof(Entry));
        if (source == nullptr) {
            if (!copyFromFile(chunkOffset, chunk, inChunk * sizeof(Entry))) {
                return false;
            }
            source = reinterpret_cast<const unsigned char*>(chunk);
        }
        for (std::size_t index = 0; index < inChunk; ++index) {
            Entry entry;
            std::memcpy(&entry, source + index * sizeof entry, sizeof entry);
            if (entry.tag == DT_NULL) {
                return true;
            }
            visit(static_cast<std::int64_t>(entry.tag), static_cast<std::uint64_t>(entry.value));
        }
    }
    return false;
}

}  // namespace navu::tools::detail
