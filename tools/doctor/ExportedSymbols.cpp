#include "tools/doctor/ExportedSymbols.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace navu::cli {

namespace {

// Larger files are no plugin libraries the doctor needs to read.
constexpr std::size_t kLargestRead = std::size_t{256} * 1024 * 1024;

// Little-endian reads that fail softly outside the file.
class Bytes {
public:
    explicit Bytes(std::vector<char> data) : data(std::move(data)) {}

    // Compares by subtraction because a sum could wrap: with 100 bytes, offset 10 and the largest
    // 64-bit size, offset + size would be 9 and seem to fit, whereas size <= 90 is false.
    bool has(std::uint64_t offset, std::uint64_t size) const {
        return offset <= data.size() && size <= data.size() - offset;
    }
    // Callers cannot tell a stored 0 from a read outside the file. The size must be at most 8.
    std::uint64_t read(std::uint64_t offset, unsigned size) const {
        if (!has(offset, size)) {
            return 0;
        }
        std::uint64_t value = 0;
        for (unsigned index = 0; index < size; ++index) {
            // The bytes 0x34 0x12 give 0x34 | 0x12 << 8 = 0x1234. Without the cast to unsigned
            // char, a byte from 0x80 up could be sign-extended and set all higher bits.
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[offset + index])) << (8 * index);
        }
        return value;
    }
    std::string text(std::uint64_t offset) const {
        if (!has(offset, 1)) {
            return {};
        }
        const char* begin = data.data() + offset;
        // The search is confined to the rest of the file; a string with no terminator there counts
        // as empty.
        const void* end = std::memchr(begin, '\0', data.size() - offset);
        return end == nullptr ? std::string() : std::string(begin, static_cast<const char*>(end));
    }
    bool startsWith(const char* magic, std::size_t size) const {
        return has(0, size) && std::memcmp(data.data(), magic, size) == 0;
    }

private:
    std::vector<char> data;
};

enum class Direction { exported, imported };

std::vector<std::string> elfSymbols(const Bytes& file, Direction direction) {
    const bool wide = file.read(4, 1) == 2;
    if (file.read(5, 1) != 1) {
        return {};  // big-endian files are not read
    }
    const std::uint64_t sectionTable = wide ? file.read(0x28, 8) : file.read(0x20, 4);
    const std::uint64_t sectionSize = wide ? file.read(0x3A, 2) : file.read(0x2E, 2);
    const std::uint64_t sections = wide ? file.read(0x3C, 2) : file.read(0x30, 2);
    const auto sectionField = [&](std::uint64_t index, unsigned wideOffset, unsigned narrowOffset) {
        const std::uint64_t header = sectionTable + index * sectionSize;
        return wide ? file.read(header + wideOffset, 8) : file.read(header + narrowOffset, 4);
    };
    constexpr std::uint64_t kDynamicSymbols = 11;
    std::vector<std::string> names;
    for (std::uint64_t index = 0; index < sections; ++index) {
        if (file.read(sectionTable + index * sectionSize + 4, 4) != kDynamicSymbols) {
            continue;
        }
        const std::uint64_t offset = sectionField(index, 0x18, 0x10);
        const std::uint64_t size = sectionField(index, 0x20, 0x14);
        const std::uint64_t link = file.read(sectionTable + index * sectionSize + (wide ? 0x28 : 0x18), 4);
        const std::uint64_t strings = sectionField(link, 0x18, 0x10);
        const std::uint64_t entrySize = wide ? 24 : 16;
        for (std::uint64_t symbol = offset; symbol + entrySize <= offset + size && file.has(symbol, entrySize);
             symbol += entrySize) {
            const std::uint64_t info = file.read(symbol + (wide ? 4 : 12), 1);
            const std::uint64_t other = file.read(symbol + (wide ? 5 : 13), 1);
            const std::uint64_t sectionIndex = file.read(symbol + (wide ? 6 : 14), 2);
            const std::uint64_t binding = info >> 4;
            const std::uint64_t visibility = other & 3;
            const bool wanted =
                direction == Direction::exported
                    ? sectionIndex != 0 && (binding == 1 || binding == 2) && (visibility == 0 || visibility == 3)
                    : sectionIndex == 0 && binding != 0;
            if (wanted) {
                names.push_back(file.text(strings + file.read(symbol, 4)));
            }
        }
    }
    return names;
}

std::vector<std::string> peSymbols(const Bytes& file, Direction direction) {
    const std::uint64_t header = file.read(0x3C, 4);
    if (file.read(header, 4) != 0x00004550) {
        return {};
    }
    const std::uint64_t sections = file.read(header + 6, 2);
    const std::uint64_t optionalSize = file.read(header + 20, 2);
    const std::uint64_t optional = header + 24;
    const std::uint64_t magic = file.read(optional, 2);
    const std::uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
    const bool wide = magic == 0x20B;
    const std::uint64_t exportRva = file.read(directories, 4);
    const std::uint64_t importRva = file.read(directories + 8, 4);
    const std::uint64_t sectionTable = optional + optionalSize;
    const auto offsetOf = [&](std::uint64_t rva) -> std::uint64_t {
        for (std::uint64_t index = 0; index < sections; ++index) {
            const std::uint64_t section = sectionTable + index * 40;
            const std::uint64_t address = file.read(section + 12, 4);
            const std::uint64_t extent = std::max(file.read(section + 8, 4), file.read(section + 16, 4));
            if (rva >= address && rva < address + extent) {
                return rva - address + file.read(section + 20, 4);
            }
        }
        return UINT64_MAX;
    };
    if (direction == Direction::imported) {
        std::vector<std::string> names;
        // One descriptor of 20 bytes per library, up to one of zeros; each
        // names its functions through a table of thunks, ended by a zero.
        for (std::uint64_t descriptor = importRva == 0 ? UINT64_MAX : offsetOf(importRva);
             file.has(descriptor, 20) && file.read(descriptor + 12, 4) != 0; descriptor += 20) {
            const std::uint64_t lookupRva =
                file.read(descriptor, 4) != 0 ? file.read(descriptor, 4) : file.read(descriptor + 16, 4);
            const unsigned thunkSize = wide ? 8 : 4;
            const std::uint64_t byOrdinal = wide ? std::uint64_t{1} << 63 : std::uint64_t{1} << 31;
            for (std::uint64_t thunk = offsetOf(lookupRva);
                 file.has(thunk, thunkSize) && file.read(thunk, thunkSize) != 0; thunk += thunkSize) {
                const std::uint64_t entry = file.read(thunk, thunkSize);
                if ((entry & byOrdinal) == 0) {
                    const std::uint64_t hint = offsetOf(entry & 0x7FFFFFFF);
                    names.push_back(file.text(hint == UINT64_MAX ? hint : hint + 2));
                }
            }
        }
        return names;
    }
    if (exportRva == 0) {
        return {};
    }
    const std::uint64_t directory = offsetOf(exportRva);
    const std::uint64_t count = file.read(directory + 24, 4);
    const std::uint64_t namesTable = offsetOf(file.read(directory + 32, 4));
    std::vector<std::string> names;
    for (std::uint64_t index = 0; index < count && file.has(namesTable + 4 * index, 4); ++index) {
        names.push_back(file.text(offsetOf(file.read(namesTable + 4 * index, 4))));
    }
    return names;
}

}  // namespace

namespace {

std::vector<std::string> symbolsOf(const std::string& path, Direction direction) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return {};
    }
    std::vector<char> data;
    char buffer[65536];
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        data.insert(data.end(), buffer, buffer + stream.gcount());
        if (data.size() > kLargestRead) {
            return {};
        }
    }
    const Bytes file(std::move(data));
    if (file.startsWith("\x7f"
                        "ELF",
                        4)) {
        return elfSymbols(file, direction);
    }
    if (file.startsWith("MZ", 2)) {
        return peSymbols(file, direction);
    }
    return {};
}

}  // namespace

std::vector<std::string> exportedSymbols(const std::string& path) {
    return symbolsOf(path, Direction::exported);
}

std::vector<std::string> importedSymbols(const std::string& path) {
    return symbolsOf(path, Direction::imported);
}

}  // namespace navu::cli
