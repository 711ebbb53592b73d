// The PE format's fields are read at their offsets, little-endian, so that
// the reader is the same on every platform (the fuzz targets run it on Linux).
#include "toolkit/detail/PeReader.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace navu::tools::detail {

namespace {

// A real plugin's names are a few KiB; a crafted file must not make the
// reader hold more than this of them.
constexpr std::uint64_t kNameBytesAtMost = std::uint64_t{64} << 20;

constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kWideMagic = 0x20B;         // PE32+
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kImportDescriptorSize = 20;

// Little-endian reads of the file's bytes that fail outside the file.
class Bytes {
public:
    Bytes(const unsigned char* data, std::size_t size) : data(data), length(size) {}

    bool has(std::uint64_t offset, std::uint64_t size) const { return offset <= length && size <= length - offset; }

    // The `size`-byte number at `offset`; 0 outside the file.
    std::uint64_t read(std::uint64_t offset, unsigned size) const {
        if (!has(offset, size)) {
            return 0;
        }
        std::uint64_t value = 0;
        for (unsigned index = 0; index < size; ++index) {
            value |= std::uint64_t{data[offset + index]} << (8 * index);
        }
        return value;
    }

    // The NUL-terminated text at `offset`; empty when it does not end in the file.
    std::string text(std::uint64_t offset) const {
        if (!has(offset, 1)) {
            return std::string();
        }
        const char* begin = reinterpret_cast<const char*>(data + offset);
        const void* end = std::memchr(begin, '\0', length - offset);
        return end == nullptr ? std::string() : std::string(begin, static_cast<const char*>(end));
    }

private:
    const unsigned char* data;
    std::size_t length;
};

// The headers of a PE image: where its sections and data directories are.
class PeImage {
public:
    explicit PeImage(const Bytes& file) : file(file) {
        if (file.read(0, 2) != 0x5A4D) {  // "MZ"
            return;
        }
        const std::uint64_t header = file.read(0x3C, 4);
        if (file.read(header, 4) != kPeSignature) {
            return;
        }
        sections = file.read(header + 6, 2);
        const std::uint64_t optional = header + 24;
        const std::uint64_t magic = file.read(optional, 2);
        wide = magic == kWideMagic;
        const std::uint64_t directories = optional + (wide ? 112 : 96);
        directoryCount = file.read(directories - 4, 4);
        directoryTable = directories;
        sectionTable = optional + file.read(header + 20, 2);
        valid = true;
    }

    bool isValid() const { return valid; }
    bool isWide() const { return wide; }

    // The address of data directory `index`; 0 when the image has none.
    std::uint64_t directory(std::uint64_t index) const {
        return index < directoryCount ? file.read(directoryTable + 8 * index, 4) : 0;
    }

    // Where the image's address `rva` lies in the file.
    std::optional<std::uint64_t> offsetOf(std::uint64_t rva) const {
        for (std::uint64_t index = 0;
             index < sections && file.has(sectionTable + index * kSectionHeaderSize, kSectionHeaderSize); ++index) {
            const std::uint64_t section = sectionTable + index * kSectionHeaderSize;
            const std::uint64_t address = file.read(section + 12, 4);
            const std::uint64_t virtualSize = file.read(section + 8, 4);
            const std::uint64_t rawSize = file.read(section + 16, 4);
            const std::uint64_t extent = virtualSize > rawSize ? virtualSize : rawSize;
            if (rva >= address && rva - address < extent) {
                return rva - address + file.read(section + 20, 4);
            }
        }
        return std::nullopt;
    }

    std::string textAt(std::uint64_t rva) const {
        const std::optional<std::uint64_t> offset = offsetOf(rva);
        return offset ? file.text(*offset) : std::string();
    }

private:
    const Bytes& file;
    bool valid = false;
    bool wide = false;
    std::uint64_t sections = 0;
    std::uint64_t directoryCount = 0;
    std::uint64_t directoryTable = 0;
    std::uint64_t sectionTable = 0;
};

// Collects names up to the reader's bound.
class NameList {
public:
    explicit NameList(std::vector<std::string>& names) : names(names) {}

    bool isFull() const { return bytes > kNameBytesAtMost; }
    void add(std::string name) {
        if (!name.empty()) {
            bytes += name.size();
            names.push_back(std::move(name));
        }
    }

private:
    std::vector<std::string>& names;
    std::uint64_t bytes = 0;
};

void readExports(const Bytes& file, const PeImage& image, std::vector<std::string>& names) {
    const std::uint64_t exportRva = image.directory(0);
    const std::optional<std::uint64_t> directory = exportRva == 0 ? std::nullopt : image.offsetOf(exportRva);
    if (!directory || !file.has(*directory, 40)) {
        return;
    }
    const std::uint64_t count = file.read(*directory + 24, 4);
    const std::optional<std::uint64_t> table = image.offsetOf(file.read(*directory + 32, 4));
    NameList list(names);
    for (std::uint64_t index = 0; table && index < count && file.has(*table + 4 * index, 4) && !list.isFull();
         ++index) {
        list.add(image.textAt(file.read(*table + 4 * index, 4)));
    }
}

// One descriptor per library, up to one of zeros; each names its functions
// through a table of thunks, ended by a zero.
void readImports(const Bytes& file, const PeImage& image, std::vector<std::string>& names) {
    const std::uint64_t importRva = image.directory(1);
    const std::optional<std::uint64_t> first = importRva == 0 ? std::nullopt : image.offsetOf(importRva);
    const unsigned thunkSize = image.isWide() ? 8 : 4;
    const std::uint64_t byOrdinal = image.isWide() ? std::uint64_t{1} << 63 : std::uint64_t{1} << 31;
    NameList list(names);
    for (std::uint64_t descriptor = first.value_or(0);
         first && file.has(descriptor, kImportDescriptorSize) && file.read(descriptor + 12, 4) != 0 && !list.isFull();
         descriptor += kImportDescriptorSize) {
        const std::uint64_t lookupRva =
            file.read(descriptor, 4) != 0 ? file.read(descriptor, 4) : file.read(descriptor + 16, 4);
        const std::optional<std::uint64_t> thunks = image.offsetOf(lookupRva);
        for (std::uint64_t thunk = thunks.value_or(0);
             thunks && file.has(thunk, thunkSize) && file.read(thunk, thunkSize) != 0 && !list.isFull();
             thunk += thunkSize) {
            const std::uint64_t entry = file.read(thunk, thunkSize);
            if ((entry & byOrdinal) == 0) {
                // The name follows a two-byte hint.
                list.add(image.textAt((entry & 0x7FFFFFFF) + 2));
            }
        }
    }
}

}  // namespace

LibrarySymbols readPeSymbols(const unsigned char* data, std::size_t size) {
    const Bytes file(data, size);
    const PeImage image(file);
    LibrarySymbols symbols;
    if (image.isValid()) {
        readExports(file, image, symbols.exported);
        readImports(file, image, symbols.imported);
    }
    return symbols;
}

}  // namespace navu::tools::detail
