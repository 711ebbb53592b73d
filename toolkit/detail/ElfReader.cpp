#include "toolkit/detail/ElfReader.h"

#include <endian.h>
#include <unistd.h>

#include <optional>
#include <type_traits>
#include <vector>

namespace navu::tools::detail {

namespace {

constexpr bool kWide = sizeof(void*) == 8;
using Header = std::conditional_t<kWide, Elf64_Ehdr, Elf32_Ehdr>;
using Segment = std::conditional_t<kWide, Elf64_Phdr, Elf32_Phdr>;
using Symbol = std::conditional_t<kWide, Elf64_Sym, Elf32_Sym>;
using Address = std::conditional_t<kWide, Elf64_Addr, Elf32_Addr>;

// A real plugin's dynamic string table and the names it gives are a few
// KiB; a crafted file must not make the reader hold more than this of either.
constexpr std::uint64_t kStringTableAtMost = std::uint64_t{64} << 20;
constexpr std::uint64_t kNameBytesAtMost = std::uint64_t{64} << 20;
// Symbols read per call.
constexpr std::size_t kSymbolChunk = 256;

bool sumOf(std::uint64_t first, std::uint64_t second, std::uint64_t& sum) {
    sum = first + second;
    return sum >= first;
}

// The file parts of the loadable segments, which hold the tables the
// dynamic entries give by their addresses. Only segments whose file part
// lies in the file are kept.
class FileParts {
public:
    FileParts(const ElfReader& reader, const std::vector<Segment>& segments) {
        for (const Segment& segment : segments) {
            if (segment.p_type == PT_LOAD && segment.p_offset <= reader.size() &&
                segment.p_filesz <= reader.size() - segment.p_offset) {
                loadable.push_back(segment);
            }
        }
    }

    // Where the `size` bytes at `address` lie in the file; empty when no
    // segment's file part holds them all.
    std::optional<std::uint64_t> offsetOf(std::uint64_t address, std::uint64_t size) const {
        const Segment* holder = holding(address);
        if (holder == nullptr || size > holder->p_filesz - (address - holder->p_vaddr)) {
            return std::nullopt;
        }
        return holder->p_offset + (address - holder->p_vaddr);
    }

    // How many bytes the file part holding `address` has from there on.
    std::uint64_t extentFrom(std::uint64_t address) const {
        const Segment* holder = holding(address);
        return holder == nullptr ? 0 : holder->p_filesz - (address - holder->p_vaddr);
    }

private:
    const Segment* holding(std::uint64_t address) const {
        for (const Segment& segment : loadable) {
            if (address >= segment.p_vaddr && address - segment.p_vaddr < segment.p_filesz) {
                return &segment;
            }
        }
        return nullptr;
    }

    std::vector<Segment> loadable;
};

// The dynamic entries the symbol listing needs, each as its last entry gives it.
struct SymbolTables {
    std::optional<std::uint64_t> symbols;
    std::optional<std::uint64_t> strings;
    std::optional<std::uint64_t> stringsSize;
    std::optional<std::uint64_t> symbolSize;
    std::optional<std::uint64_t> hash;
    std::optional<std::uint64_t> gnuHash;

    void add(std::int64_t tag, std::uint64_t value) {
        switch (tag) {
            case DT_SYMTAB:
                symbols = value;
                break;
            case DT_STRTAB:
                strings = value;
                break;
            case DT_STRSZ:
                stringsSize = value;
                break;
            case DT_SYMENT:
                symbolSize = value;
                break;
            case DT_HASH:
                hash = value;
                break;
            case DT_GNU_HASH:
                gnuHash = value;
                break;
            default:
                break;
        }
    }
};

template <class Word>
bool readAt(const ElfReader& reader, const FileParts& parts, std::uint64_t address, Word* words, std::size_t count) {
    const std::optional<std::uint64_t> offset = parts.offsetOf(address, count * sizeof(Word));
    return offset && reader.copy(*offset, words, count * sizeof(Word));
}

// The number of symbols the GNU hash table covers: the symbols below its
// first hashed one, and the hashed ones up to the end of the chain the
// highest bucket starts.
std::optional<std::uint64_t> countByGnuHash(const ElfReader& reader, const FileParts& parts, std::uint64_t address) {
    Elf32_Word header[4] = {};  // buckets, first hashed symbol, Bloom filter words, Bloom shift
    std::uint64_t buckets = 0;
    if (!readAt(reader, parts, address, header, 4) ||
        !sumOf(address, sizeof header + std::uint64_t{header[2]} * sizeof(Address), buckets) ||
        !parts.offsetOf(buckets, std::uint64_t{header[0]} * 4)) {
        return std::nullopt;
    }
    std::uint64_t highest = 0;
    Elf32_Word chunk[1024];
    for (std::uint64_t first = 0; first < header[0]; first += 1024) {
        const std::size_t inChunk = static_cast<std::size_t>(header[0] - first < 1024 ? header[0] - first : 1024);
        if (!readAt(reader, parts, buckets + first * 4, chunk, inChunk)) {
            return std::nullopt;
        }
        for (std::size_t index = 0; index < inChunk; ++index) {
            highest = chunk[index] > highest ? chunk[index] : highest;
        }
    }
    if (highest < header[1]) {
        return header[1];
    }
    // Each chain ends with a value whose lowest bit is set; reading stays in
    // the file, so a chain that never ends costs reads of the file, no more.
    const std::uint64_t chains = buckets + std::uint64_t{header[0]} * 4;
    for (std::uint64_t symbol = highest;; ++symbol) {
        Elf32_Word value = 0;
        if (!readAt(reader, parts, chains + (symbol - header[1]) * 4, &value, 1)) {
            return std::nullopt;
        }
        if ((value & 1) != 0) {
            return symbol + 1;
        }
    }
}

std::optional<std::uint64_t> symbolCount(const ElfReader& reader, const FileParts& parts, const SymbolTables& tables) {
    if (tables.hash) {
        Elf32_Word header[2] = {};  // buckets, chains: one chain a symbol
        if (readAt(reader, parts, *tables.hash, header, 2)) {
            return header[1];
        }
        return std::nullopt;
    }
    return tables.gnuHash ? countByGnuHash(reader, parts, *tables.gnuHash) : std::nullopt;
}

// Both classes pack binding and visibility alike.
bool isExported(const Symbol& symbol) {
    const unsigned binding = ELF64_ST_BIND(symbol.st_info);
    const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
    return symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK) &&
           (visibility == STV_DEFAULT || visibility == STV_PROTECTED);
}

bool isImported(const Symbol& symbol) {
    const unsigned binding = ELF64_ST_BIND(symbol.st_info);
    return symbol.st_shndx == SHN_UNDEF && binding != STB_LOCAL;
}

}  // namespace

ElfReader::ElfReader(int descriptor, std::uint64_t fileSize) : descriptor(descriptor), fileSize(fileSize) {
    const ssize_t count = ::pread(descriptor, bytes, sizeof bytes, 0);
    length = count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool ElfReader::isHostElf() const {
    unsigned char identification[EI_NIDENT] = {};
    const unsigned char hostByteOrder = BYTE_ORDER == LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    return copy(0, identification, sizeof identification) && std::memcmp(identification, ELFMAG, SELFMAG) == 0 &&
           identification[EI_DATA] == hostByteOrder && identification[EI_CLASS] == (kWide ? ELFCLASS64 : ELFCLASS32);
}

bool ElfReader::copyFromFile(std::uint64_t offset, void* target, std::size_t size) const {
    if (offset > fileSize || size > fileSize - offset) {
        return false;
    }
    const ssize_t count = ::pread(descriptor, target, size, static_cast<off_t>(offset));
    return count == static_cast<ssize_t>(size);
}

LibrarySymbols ElfReader::dynamicSymbols() const {
    Header header{};
    if (!isHostElf() || !copy(0, &header, sizeof header) || header.e_phentsize != sizeof(Segment)) {
        return {};
    }
    std::vector<Segment> segments(header.e_phnum);
    if (segments.empty() || !copy(header.e_phoff, segments.data(), segments.size() * sizeof(Segment))) {
        return {};
    }
    const FileParts parts(*this, segments);
    SymbolTables tables;
    bool hasDynamicEntries = false;
    for (const Segment& segment : segments) {
        // The loader reads the dynamic entries at their address.
        const std::optional<std::uint64_t> offset =
            segment.p_type == PT_DYNAMIC ? parts.offsetOf(segment.p_vaddr, segment.p_filesz) : std::nullopt;
        if (offset) {
            hasDynamicEntries =
                everyDynamicEntry(*offset, segment.p_filesz,
                                  [&tables](std::int64_t tag, std::uint64_t value) { tables.add(tag, value); });
            break;
        }
    }
    if (!hasDynamicEntries || !tables.symbols || !tables.strings || !tables.stringsSize ||
        *tables.stringsSize > kStringTableAtMost || (tables.symbolSize && *tables.symbolSize != sizeof(Symbol))) {
        return {};
    }
    const std::optional<std::uint64_t> stringsOffset = parts.offsetOf(*tables.strings, *tables.stringsSize);
    std::optional<std::uint64_t> count = symbolCount(*this, parts, tables);
    if (!stringsOffset || !count) {
        return {};
    }
    std::string strings(static_cast<std::size_t>(*tables.stringsSize), '\0');
    if (!copy(*stringsOffset, strings.data(), strings.size())) {
        return {};
    }
    // No more symbols than the table's segment holds, whatever the hash table says.
    const std::uint64_t inFile = parts.extentFrom(*tables.symbols) / sizeof(Symbol);
    count = *count < inFile ? *count : inFile;
    LibrarySymbols names;
    std::uint64_t nameBytes = 0;
    Symbol chunk[kSymbolChunk];
    for (std::uint64_t first = 0; first < *count && nameBytes <= kNameBytesAtMost; first += kSymbolChunk) {
        const std::size_t inChunk =
            static_cast<std::size_t>(*count - first < kSymbolChunk ? *count - first : kSymbolChunk);
        if (!readAt(*this, parts, *tables.symbols + first * sizeof(Symbol), chunk, inChunk)) {
            break;
        }
        for (std::size_t index = 0; index < inChunk && nameBytes <= kNameBytesAtMost; ++index) {
            const Symbol& symbol = chunk[index];
            std::vector<std::string>* list = isExported(symbol)   ? &names.exported
                                             : isImported(symbol) ? &names.imported
                                                                  : nullptr;
            const std::string::size_type end =
                symbol.st_name < strings.size() ? strings.find('\0', symbol.st_name) : std::string::npos;
            if (list == nullptr || end == std::string::npos || end == symbol.st_name) {
                continue;
            }
            list->emplace_back(strings, symbol.st_name, end - symbol.st_name);
            nameBytes += end - symbol.st_name;
        }
    }
    return names;
}

}  // namespace navu::tools::detail
