// The rules below are those the dynamic loader relies on without checking:
// it maps the loadable segments as the program headers say and reads the
// dynamic entries, the tables they point to and the strings they name in
// memory. Each rule refuses a file on which the loader would fault, run
// into an assertion or read outside the mapped image; together they pass
// every library a real linker writes. The check reads the headers, the
// dynamic entries and one byte of the string table, no more: it runs before
// every load.
#include "toolkit/detail/ElfFileCheck.h"

#include <elf.h>
#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace navu::tools::detail {

namespace {

// Where the check sees a file that no regular library file would be.
const char* const kNotRegular = "Keine regulaere Datei, sie wird nicht geladen";
const char* const kTruncated = "Ladbares Segment reicht ueber das Dateiende hinaus, die Datei ist unvollstaendig";

// The relocation kind this host's loader insists on for the PLT.
#if defined(__i386__) || defined(__arm__)
constexpr std::uint64_t kHostPltRelocationKind = DT_REL;
#else
constexpr std::uint64_t kHostPltRelocationKind = DT_RELA;
#endif

// Thread-local data beyond this is no real library's; the loader would try
// to allocate it per thread.
constexpr std::uint64_t kThreadLocalDataAtMost = std::uint64_t{16} << 20;

FileIdentity identityOf(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size),
                        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// The check runs before every load, so it reads the file with as few calls as
// it can. A system call costs as much as copying some 20 KiB more, so the
// first read takes the first four pages: the headers, the hash tables and
// the string table's end come with it as a rule, and so do the dynamic
// entries of a library with up to a few pages of code, which would otherwise
// cost a second read.
class FileStart {
public:
    FileStart(int descriptor, std::uint64_t fileSize) : descriptor(descriptor), fileSize(fileSize) {
        const ssize_t count = ::pread(descriptor, bytes, sizeof bytes, 0);
        length = count > 0 ? static_cast<std::size_t>(count) : 0;
    }

    // Copies `size` bytes from `offset` of the file; false when the file ends first.
    bool copy(std::uint64_t offset, void* target, std::size_t size) const {
        if (offset <= length && size <= length - offset) {
            std::memcpy(target, bytes + offset, size);
            return true;
        }
        if (offset > fileSize || size > fileSize - offset) {
            return false;
        }
        const ssize_t count = ::pread(descriptor, target, size, static_cast<off_t>(offset));
        return count == static_cast<ssize_t>(size);
    }

    std::uint64_t size() const { return fileSize; }

private:
    int descriptor;
    std::uint64_t fileSize;
    unsigned char bytes[16384];
    std::size_t length;
};

struct Elf64 {
    using Header = Elf64_Ehdr;
    using Segment = Elf64_Phdr;
    using Dynamic = Elf64_Dyn;
    using Symbol = Elf64_Sym;
    using Rela = Elf64_Rela;
    using Rel = Elf64_Rel;
    using Address = Elf64_Addr;
    // The user half of the x86-64 and AArch64 address space.
    static constexpr std::uint64_t addressSpaceEnd = std::uint64_t{1} << 47;
};

struct Elf32 {
    using Header = Elf32_Ehdr;
    using Segment = Elf32_Phdr;
    using Dynamic = Elf32_Dyn;
    using Symbol = Elf32_Sym;
    using Rela = Elf32_Rela;
    using Rel = Elf32_Rel;
    using Address = Elf32_Addr;
    static constexpr std::uint64_t addressSpaceEnd = std::uint64_t{1} << 32;
};

// One address range of the image, [start, start + size).
struct Range {
    std::uint64_t start;
    std::uint64_t size;

    bool isInside(std::uint64_t outerStart, std::uint64_t outerSize) const {
        return start >= outerStart && start - outerStart <= outerSize && size <= outerSize - (start - outerStart);
    }
};

struct LoadableSegment {
    std::uint64_t address;
    std::uint64_t fileSize;
    std::uint64_t memorySize;
    std::uint64_t offset;
    std::uint32_t flags;
};

// The loadable segments of the image, and what lies where in them.
class Image {
public:
    // Room for all of them at once, so that adding them allocates no more.
    explicit Image(std::size_t segmentsAtMost) { segments.reserve(segmentsAtMost); }

    void add(const LoadableSegment& segment) { segments.push_back(segment); }

    bool hasExecutableSegment() const {
        for (const LoadableSegment& segment : segments) {
            if ((segment.flags & PF_X) != 0) {
                return true;
            }
        }
        return false;
    }

    // The segment with all of `flags` whose file part holds `range`; null when none does.
    const LoadableSegment* inFilePart(const Range& range, std::uint32_t flags) const {
        for (const LoadableSegment& segment : segments) {
            if ((segment.flags & flags) == flags && range.isInside(segment.address, segment.fileSize)) {
                return &segment;
            }
        }
        return nullptr;
    }

    bool inMemory(const Range& range) const {
        for (const LoadableSegment& segment : segments) {
            if (range.isInside(segment.address, segment.memorySize)) {
                return true;
            }
        }
        return false;
    }

    // Where the byte at `address` of a segment's file part lies in the file.
    static std::uint64_t fileOffset(const LoadableSegment& segment, std::uint64_t address) {
        return segment.offset + (address - segment.address);
    }

private:
    std::vector<LoadableSegment> segments;
};

const char* segmentTypeName(std::uint32_t type) {
    switch (type) {
        case PT_PHDR:
            return "PT_PHDR";
        case PT_GNU_RELRO:
            return "PT_GNU_RELRO";
        case PT_NOTE:
            return "PT_NOTE";
        default:
            return "PT_TLS";
    }
}

template <class Elf>
std::string checkSegments(const std::vector<typename Elf::Segment>& segments, const FileStart& file, Image& image,
                          typename Elf::Segment& dynamic) {
    std::uint64_t previousAddress = 0;
    unsigned dynamicSegments = 0;
    unsigned threadLocalSegments = 0;
    for (const typename Elf::Segment& segment : segments) {
        switch (segment.p_type) {
            case PT_LOAD:
                if (segment.p_offset > file.size() || segment.p_filesz > file.size() - segment.p_offset) {
                    return kTruncated;
                }
                if (segment.p_filesz > segment.p_memsz) {
                    return "Ladbares Segment ist in der Datei groesser als im Speicher";
                }
                if (segment.p_memsz > Elf::addressSpaceEnd ||
                    segment.p_vaddr > Elf::addressSpaceEnd - segment.p_memsz) {
                    return "Ladbares Segment liegt ausserhalb des Adressraums";
                }
                if (segment.p_vaddr < previousAddress) {
                    return "Ladbare Segmente sind nicht nach Adressen aufsteigend geordnet";
                }
                previousAddress = segment.p_vaddr;
                image.add(LoadableSegment{segment.p_vaddr, segment.p_filesz, segment.p_memsz, segment.p_offset,
                                          segment.p_flags});
                break;
            case PT_DYNAMIC:
                ++dynamicSegments;
                dynamic = segment;
                break;
            case PT_TLS:
                ++threadLocalSegments;
                break;
            default:
                break;
        }
    }
    if (!image.hasExecutableSegment()) {
        return "Kein ladbares Segment enthaelt ausfuehrbaren Code";
    }
    if (dynamicSegments != 1) {
        return "Die Datei hat nicht genau ein dynamisches Segment";
    }
    if (dynamic.p_vaddr % sizeof(typename Elf::Address) != 0 ||
        image.inFilePart(Range{dynamic.p_vaddr, dynamic.p_filesz}, PF_W) == nullptr) {
        return "Das dynamische Segment liegt nicht ausgerichtet im beschreibbaren Dateiteil eines ladbaren Segments";
    }
    if (threadLocalSegments > 1) {
        return "Die Datei hat mehr als ein TLS-Segment";
    }
    for (const typename Elf::Segment& segment : segments) {
        const Range range{segment.p_vaddr, segment.p_memsz};
        const bool mustBeMapped = segment.p_type == PT_PHDR || segment.p_type == PT_GNU_RELRO ||
                                  (segment.p_type == PT_NOTE && segment.p_align == 8);
        if (mustBeMapped && !image.inMemory(range)) {
            return std::string("Segment vom Typ ") + segmentTypeName(segment.p_type) +
                   " liegt nicht in einem ladbaren Segment";
        }
        if (segment.p_type == PT_TLS) {
            const bool alignmentValid = (segment.p_align & (segment.p_align - 1)) == 0 &&
                                        segment.p_align <= static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
            if (segment.p_filesz > segment.p_memsz || segment.p_memsz > kThreadLocalDataAtMost || !alignmentValid ||
                image.inFilePart(Range{segment.p_vaddr, segment.p_filesz}, 0) == nullptr) {
                return "Das TLS-Segment ist ungueltig";
            }
        }
    }
    return std::string();
}

// The dynamic entries the loader reads, each as its last entry gives it, as
// the loader takes them.
struct DynamicEntries {
    struct Entry {
        bool present = false;
        std::uint64_t value = 0;
    };

    Entry symbolTable, stringTable, stringTableSize, hashTable, gnuHashTable, symbolEntrySize;
    Entry rela, relaSize, relaEntrySize, rel, relSize, relEntrySize, relr, relrSize, relrEntrySize;
    Entry pltRelocations, pltRelocationsSize, pltRelocationKind;
    Entry initArray, initArraySize, finiArray, finiArraySize, preinitArray, preinitArraySize;
    Entry init, fini, versionSymbols, versionDefinitions, versionNeeds;
    bool hasFilter = false;
    // The largest offset any entry gives into the string table.
    Entry highestStringOffset;
    const char* highestStringOffsetTag = "";

    void add(std::int64_t tag, std::uint64_t value) {
        if (Entry* entry = entryFor(tag)) {
            *entry = Entry{true, value};
            return;
        }
        if (const char* name = stringTagName(tag)) {
            if (!highestStringOffset.present || value > highestStringOffset.value) {
                highestStringOffset = Entry{true, value};
                highestStringOffsetTag = name;
            }
        }
        if (tag == DT_FILTER || tag == DT_AUXILIARY) {
            hasFilter = true;
        }
    }

private:
    Entry* entryFor(std::int64_t tag) {
        switch (tag) {
            case DT_SYMTAB:
                return &symbolTable;
            case DT_STRTAB:
                return &stringTable;
            case DT_STRSZ:
                return &stringTableSize;
            case DT_HASH:
                return &hashTable;
            case DT_GNU_HASH:
                return &gnuHashTable;
            case DT_SYMENT:
                return &symbolEntrySize;
            case DT_RELA:
                return &rela;
            case DT_RELASZ:
                return &relaSize;
            case DT_RELAENT:
                return &relaEntrySize;
            case DT_REL:
                return &rel;
            case DT_RELSZ:
                return &relSize;
            case DT_RELENT:
                return &relEntrySize;
            case DT_RELR:
                return &relr;
            case DT_RELRSZ:
                return &relrSize;
            case DT_RELRENT:
                return &relrEntrySize;
            case DT_JMPREL:
                return &pltRelocations;
            case DT_PLTRELSZ:
                return &pltRelocationsSize;
            case DT_PLTREL:
                return &pltRelocationKind;
            case DT_INIT_ARRAY:
                return &initArray;
            case DT_INIT_ARRAYSZ:
                return &initArraySize;
            case DT_FINI_ARRAY:
                return &finiArray;
            case DT_FINI_ARRAYSZ:
                return &finiArraySize;
            case DT_PREINIT_ARRAY:
                return &preinitArray;
            case DT_PREINIT_ARRAYSZ:
                return &preinitArraySize;
            case DT_INIT:
                return &init;
            case DT_FINI:
                return &fini;
            case DT_VERSYM:
                return &versionSymbols;
            case DT_VERDEF:
                return &versionDefinitions;
            case DT_VERNEED:
                return &versionNeeds;
            default:
                return nullptr;
        }
    }

    static const char* stringTagName(std::int64_t tag) {
        switch (tag) {
            case DT_NEEDED:
                return "DT_NEEDED";
            case DT_SONAME:
                return "DT_SONAME";
            case DT_RPATH:
                return "DT_RPATH";
            case DT_RUNPATH:
                return "DT_RUNPATH";
            case DT_AUXILIARY:
                return "DT_AUXILIARY";
            case DT_FILTER:
                return "DT_FILTER";
            case DT_CONFIG:
                return "DT_CONFIG";
            case DT_DEPAUDIT:
                return "DT_DEPAUDIT";
            case DT_AUDIT:
                return "DT_AUDIT";
            default:
                return nullptr;
        }
    }
};

// Reads the dynamic entries up to DT_NULL; false when the segment ends first.
template <class Elf>
bool readDynamicEntries(const FileStart& file, std::uint64_t offset, std::uint64_t segmentSize,
                        DynamicEntries& entries) {
    // Real libraries have a few dozen entries; a crafted size costs reads, not memory.
    typename Elf::Dynamic chunk[64];
    const std::uint64_t count = segmentSize / sizeof(typename Elf::Dynamic);
    for (std::uint64_t first = 0; first < count; first += 64) {
        const std::uint64_t inChunk = count - first < 64 ? count - first : 64;
        if (!file.copy(offset + first * sizeof(typename Elf::Dynamic), chunk,
                       static_cast<std::size_t>(inChunk * sizeof(typename Elf::Dynamic)))) {
            return false;
        }
        for (std::uint64_t index = 0; index < inChunk; ++index) {
            if (chunk[index].d_tag == DT_NULL) {
                return true;
            }
            entries.add(static_cast<std::int64_t>(chunk[index].d_tag), chunk[index].d_un.d_val);
        }
    }
    return false;
}

struct SizedTable {
    const char* name;
    const char* sizeName;
    const DynamicEntries::Entry& table;
    const DynamicEntries::Entry& size;
    std::uint64_t entrySize;
};

// The loader indexes the buckets, the chains and the Bloom filter by the
// numbers in the tables' headers (no buckets means no symbols to it), which
// lie in the first page of a real library: reading them costs no further
// call as a rule.
template <class Elf>
bool hashTablesFit(const DynamicEntries& entries, const Image& image, const FileStart& file) {
    const auto fits = [&image](std::uint64_t address, std::uint64_t size) {
        return image.inFilePart(Range{address, size}, PF_R) != nullptr;
    };
    if (entries.gnuHashTable.present) {
        const std::uint64_t address = entries.gnuHashTable.value;
        Elf32_Word header[4] = {};  // buckets, first symbol, Bloom filter words, Bloom shift
        if (!file.copy(Image::fileOffset(*image.inFilePart(Range{address, sizeof header}, PF_R), address), header,
                       sizeof header)) {
            return false;
        }
        const std::uint64_t size =
            sizeof header + std::uint64_t{header[2]} * sizeof(typename Elf::Address) + std::uint64_t{header[0]} * 4;
        if (header[2] == 0 || !fits(address, size)) {
            return false;
        }
    }
    if (entries.hashTable.present) {
        const std::uint64_t address = entries.hashTable.value;
        Elf32_Word header[2] = {};  // buckets, chains
        if (!file.copy(Image::fileOffset(*image.inFilePart(Range{address, sizeof header}, PF_R), address), header,
                       sizeof header)) {
            return false;
        }
        const std::uint64_t size = (2 + std::uint64_t{header[0]} + header[1]) * sizeof(Elf32_Word);
        if (!fits(address, size)) {
            return false;
        }
    }
    return true;
}

template <class Elf>
std::string checkDynamicEntries(const DynamicEntries& entries, const Image& image, const FileStart& file) {
    using Entry = DynamicEntries::Entry;
    if (entries.hasFilter) {
        return "Filterbibliotheken (DT_FILTER, DT_AUXILIARY) werden nicht geladen";
    }
    if (!entries.symbolTable.present || !entries.stringTable.present ||
        (!entries.hashTable.present && !entries.gnuHashTable.present)) {
        return "Symboltabelle, Zeichenkettentabelle oder Hashtabelle fehlt";
    }
    // The loader asserts these sizes, and reads the entry size of every
    // relocation table present without looking whether it is there.
    const struct {
        const char* name;
        const Entry& entry;
        std::uint64_t expected;
        bool required;
    } entrySizes[] = {
        {"DT_SYMENT", entries.symbolEntrySize, sizeof(typename Elf::Symbol), false},
        {"DT_RELAENT", entries.relaEntrySize, sizeof(typename Elf::Rela), entries.rela.present},
        {"DT_RELENT", entries.relEntrySize, sizeof(typename Elf::Rel), entries.rel.present},
        {"DT_RELRENT", entries.relrEntrySize, sizeof(typename Elf::Address), entries.relr.present},
    };
    for (const auto& entrySize : entrySizes) {
        if ((entrySize.entry.present || entrySize.required) &&
            (!entrySize.entry.present || entrySize.entry.value != entrySize.expected)) {
            return std::string("Eintragsgroesse ") + entrySize.name + " fehlt oder ist nicht " +
                   std::to_string(entrySize.expected);
        }
    }
    if ((entries.pltRelocations.present || entries.pltRelocationKind.present) &&
        entries.pltRelocationKind.value != kHostPltRelocationKind) {
        return kHostPltRelocationKind == DT_RELA ? "DT_PLTREL fehlt oder nennt nicht DT_RELA"
                                                 : "DT_PLTREL fehlt oder nennt nicht DT_REL";
    }
    const std::uint64_t pltEntrySize =
        kHostPltRelocationKind == DT_RELA ? sizeof(typename Elf::Rela) : sizeof(typename Elf::Rel);
    const SizedTable readTables[] = {
        {"DT_STRTAB", "DT_STRSZ", entries.stringTable, entries.stringTableSize, 1},
        {"DT_RELA", "DT_RELASZ", entries.rela, entries.relaSize, sizeof(typename Elf::Rela)},
        {"DT_REL", "DT_RELSZ", entries.rel, entries.relSize, sizeof(typename Elf::Rel)},
        {"DT_RELR", "DT_RELRSZ", entries.relr, entries.relrSize, sizeof(typename Elf::Address)},
        {"DT_JMPREL", "DT_PLTRELSZ", entries.pltRelocations, entries.pltRelocationsSize, pltEntrySize},
    };
    const SizedTable mappedArrays[] = {
        {"DT_INIT_ARRAY", "DT_INIT_ARRAYSZ", entries.initArray, entries.initArraySize, sizeof(typename Elf::Address)},
        {"DT_FINI_ARRAY", "DT_FINI_ARRAYSZ", entries.finiArray, entries.finiArraySize, sizeof(typename Elf::Address)},
        {"DT_PREINIT_ARRAY", "DT_PREINIT_ARRAYSZ", entries.preinitArray, entries.preinitArraySize,
         sizeof(typename Elf::Address)},
    };
    // The loader reads the tables from the file's image and walks the
    // arrays of functions in memory.
    const auto checkTables = [&image](const SizedTable* begin, const SizedTable* end, bool inFilePart) -> std::string {
        for (const SizedTable* table = begin; table != end; ++table) {
            if (table->table.present != table->size.present) {
                return std::string("Tabelle ") + table->name + " und Groesse " + table->sizeName +
                       " stehen nicht beide in den dynamischen Eintraegen";
            }
            if (!table->table.present) {
                continue;
            }
            if (table->size.value % table->entrySize != 0) {
                return std::string("Groesse ") + table->sizeName + " ist kein Vielfaches der Eintragsgroesse";
            }
            const Range range{table->table.value, table->size.value};
            if (inFilePart ? image.inFilePart(range, PF_R) == nullptr : !image.inMemory(range)) {
                return std::string("Tabelle ") + table->name + " liegt nicht in einem ladbaren Segment";
            }
        }
        return std::string();
    };
    std::string refusal = checkTables(std::begin(readTables), std::end(readTables), true);
    if (refusal.empty()) {
        refusal = checkTables(std::begin(mappedArrays), std::end(mappedArrays), false);
    }
    if (!refusal.empty()) {
        return refusal;
    }
    const struct {
        const char* name;
        const Entry& entry;
        std::uint64_t leastSize;
    } startedTables[] = {
        {"DT_SYMTAB", entries.symbolTable, sizeof(typename Elf::Symbol)},
        {"DT_HASH", entries.hashTable, 2 * sizeof(Elf32_Word)},
        {"DT_GNU_HASH", entries.gnuHashTable, 4 * sizeof(Elf32_Word)},
        {"DT_VERSYM", entries.versionSymbols, sizeof(Elf32_Half)},
        {"DT_VERDEF", entries.versionDefinitions, sizeof(Elf32_Verdef)},
        {"DT_VERNEED", entries.versionNeeds, sizeof(Elf32_Verneed)},
    };
    for (const auto& table : startedTables) {
        if (table.entry.present && image.inFilePart(Range{table.entry.value, table.leastSize}, PF_R) == nullptr) {
            return std::string("Tabelle ") + table.name + " liegt nicht in einem ladbaren Segment";
        }
    }
    if (!hashTablesFit<Elf>(entries, image, file)) {
        return "Die Hashtabelle reicht ueber ihr Segment hinaus oder hat keinen Bloom-Filter";
    }
    if (entries.init.present && image.inFilePart(Range{entries.init.value, 1}, PF_X) == nullptr) {
        return "DT_INIT zeigt nicht auf ausfuehrbaren Code";
    }
    if (entries.fini.present && image.inFilePart(Range{entries.fini.value, 1}, PF_X) == nullptr) {
        return "DT_FINI zeigt nicht auf ausfuehrbaren Code";
    }
    if (entries.highestStringOffset.present && entries.highestStringOffset.value >= entries.stringTableSize.value) {
        return std::string("Der Eintrag ") + entries.highestStringOffsetTag +
               " verweist hinter das Ende der Zeichenkettentabelle";
    }
    // Every string named above ends inside the table once its last byte is a NUL.
    const LoadableSegment* stringSegment =
        image.inFilePart(Range{entries.stringTable.value, entries.stringTableSize.value}, PF_R);
    char lastByte = 1;
    if (entries.stringTableSize.value == 0 ||
        !file.copy(Image::fileOffset(*stringSegment, entries.stringTable.value + entries.stringTableSize.value - 1),
                   &lastByte, 1) ||
        lastByte != '\0') {
        return "Die Zeichenkettentabelle endet nicht mit einem Nullzeichen";
    }
    return std::string();
}

template <class Elf>
std::string checkElfFile(const FileStart& file) {
    typename Elf::Header header{};
    if (!file.copy(0, &header, sizeof header) || header.e_phentsize != sizeof(typename Elf::Segment)) {
        return std::string();  // the loader refuses such a header itself
    }
    std::vector<typename Elf::Segment> segments(header.e_phnum);
    if (!segments.empty() &&
        !file.copy(header.e_phoff, segments.data(), segments.size() * sizeof(typename Elf::Segment))) {
        return std::string();  // the loader reads the program headers itself and fails
    }
    Image image(segments.size());
    typename Elf::Segment dynamic{};
    std::string refusal = checkSegments<Elf>(segments, file, image, dynamic);
    if (!refusal.empty()) {
        return refusal;
    }
    // The loader finds the dynamic entries at their address, not at the
    // segment's file offset: read them where the address maps them from.
    const LoadableSegment* dynamicHolder = image.inFilePart(Range{dynamic.p_vaddr, dynamic.p_filesz}, PF_W);
    DynamicEntries entries;
    if (!readDynamicEntries<Elf>(file, Image::fileOffset(*dynamicHolder, dynamic.p_vaddr), dynamic.p_filesz, entries)) {
        return "Die dynamischen Eintraege enden nicht innerhalb ihres Segments";
    }
    return checkDynamicEntries<Elf>(entries, image, file);
}

std::string checkOpenFile(int descriptor, std::uint64_t fileSize) {
    const FileStart file(descriptor, fileSize);
    unsigned char identification[EI_NIDENT] = {};
    if (!file.copy(0, identification, sizeof identification) || std::memcmp(identification, ELFMAG, SELFMAG) != 0) {
        return std::string();
    }
    const unsigned char hostByteOrder = BYTE_ORDER == LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    const unsigned char hostClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (identification[EI_DATA] != hostByteOrder || identification[EI_CLASS] != hostClass) {
        return std::string();
    }
    return hostClass == ELFCLASS64 ? checkElfFile<Elf64>(file) : checkElfFile<Elf32>(file);
}

}  // namespace

ElfFileCheck::ElfFileCheck(const std::string& path)
    // Not blocking: a FIFO or device put in the library's place must not
    // stop the process in open, and a terminal must not become its own.
    : descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        return;
    }
    identity = identityOf(status);
    if (!S_ISREG(status.st_mode)) {
        refusal = kNotRegular;
        return;
    }
    refusal = checkOpenFile(descriptor, static_cast<std::uint64_t>(status.st_size));
}

ElfFileCheck::~ElfFileCheck() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

const std::string& ElfFileCheck::getRefusal() const {
    return refusal;
}

const std::optional<FileIdentity>& ElfFileCheck::getIdentity() const {
    return identity;
}

bool ElfFileCheck::isStillAt(const std::string& path) const {
    struct stat atPath {};
    // The open descriptor keeps the checked file's inode from being reused,
    // so an equal identity at the path is that very file, and with the same
    // size and modification time also its checked content.
    return identity && ::stat(path.c_str(), &atPath) == 0 && identityOf(atPath) == *identity;
}

}  // namespace navu::tools::detail
