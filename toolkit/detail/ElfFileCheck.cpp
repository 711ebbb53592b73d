// The rules below are those the dynamic loader relies on without checking:
// it maps the loadable segments as the program headers say and reads the
// dynamic entries, the tables they point to and the strings they name in
// memory. Each rule refuses a file on which the loader would fault, run
// into an assertion or read outside the mapped image, and takes the file as
// the loader does (whole pages where it maps or protects whole pages):
// together they pass every library a real linker writes, the GNU linker's,
// gold's and LLD's layouts alike. A last rule keeps the loader from
// searching the current directory for what the library needs. The check
// reads the headers, the dynamic entries and, as a rule from the first
// read, the string table's search names, no more: it runs before every load.
#include "toolkit/detail/ElfFileCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "toolkit/detail/ElfReader.h"
#include "toolkit/detail/StatusIdentity.h"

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

const char* const kRelroMisplaced =
    "Der nach dem Relozieren schreibgeschuetzte Bereich PT_GNU_RELRO liegt nicht in einem beschreibbaren ladbaren "
    "Segment";

// The loader maps and protects whole pages of the host's page size.
std::uint64_t pageSize() {
    static const std::uint64_t kSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return kSize;
}

std::uint64_t pageStart(std::uint64_t address) {
    return address & ~(pageSize() - 1);
}

std::uint64_t pageEnd(std::uint64_t address) {
    return pageStart(address + pageSize() - 1);
}

struct Elf64 {
    using Header = Elf64_Ehdr;
    using Segment = Elf64_Phdr;
    using Dynamic = Elf64_Dyn;
    using Symbol = Elf64_Sym;
    using Rela = Elf64_Rela;
    using Rel = Elf64_Rel;
    using Address = Elf64_Addr;
    // The user half of the x86-64 and AArch64 address space.
    static constexpr std::uint64_t kAddressSpaceEnd = std::uint64_t{1} << 47;
};

struct Elf32 {
    using Header = Elf32_Ehdr;
    using Segment = Elf32_Phdr;
    using Dynamic = Elf32_Dyn;
    using Symbol = Elf32_Sym;
    using Rela = Elf32_Rela;
    using Rel = Elf32_Rel;
    using Address = Elf32_Addr;
    static constexpr std::uint64_t kAddressSpaceEnd = std::uint64_t{1} << 32;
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

// Room for `capacity` plain items, on the stack for as many as a real
// library has: the check runs before every load and allocates nothing then.
template <class Item, std::size_t inlineCapacity>
class ItemBuffer {
public:
    explicit ItemBuffer(std::size_t capacity) {
        if (capacity > inlineCapacity) {
            onHeap.resize(capacity);
            items = onHeap.data();
        }
    }
    ItemBuffer(const ItemBuffer&) = delete;
    ItemBuffer& operator=(const ItemBuffer&) = delete;

    Item* data() { return items; }
    void resize(std::size_t size) { count = size; }
    void push_back(const Item& item) { items[count++] = item; }
    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    const Item* begin() const { return items; }
    const Item* end() const { return items + count; }

private:
    Item inlineItems[inlineCapacity];
    std::vector<Item> onHeap;
    Item* items = inlineItems;
    std::size_t count = 0;
};

// Real libraries have up to a dozen program headers.
constexpr std::size_t kSegmentsOnStack = 16;

// The loadable segments of the image, and what lies where in them.
class Image {
public:
    // Room for all of them at once, so that adding them allocates no more.
    explicit Image(std::size_t segmentsAtMost) : segments(segmentsAtMost) {}

    void add(const LoadableSegment& segment) { segments.push_back(segment); }
    const LoadableSegment* last() const { return segments.end() - 1; }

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

    bool inMemory(const Range& range, std::uint32_t flags = 0) const {
        for (const LoadableSegment& segment : segments) {
            if ((segment.flags & flags) == flags && range.isInside(segment.address, segment.memorySize)) {
                return true;
            }
        }
        return false;
    }

    // Whether the whole pages of `range` lie in the pages the loader maps for
    // one segment with all of `flags`.
    bool inPages(const Range& range, std::uint32_t flags) const {
        for (const LoadableSegment& segment : segments) {
            const std::uint64_t firstPage = pageStart(segment.address);
            if ((segment.flags & flags) == flags &&
                range.isInside(firstPage, pageEnd(segment.address + segment.memorySize) - firstPage)) {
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
    ItemBuffer<LoadableSegment, kSegmentsOnStack> segments;
};

template <class Elf>
using SegmentTable = ItemBuffer<typename Elf::Segment, kSegmentsOnStack>;

// The program headers whose content the loader reads in the mapped image:
// the program header table (as many entries as the file header counts, not
// the header's own size) and the notes of program properties, which it
// reads only when they are aligned to the size of an address.
struct ReadInMemory {
    std::uint32_t type;
    const char* name;
    bool onlyAtAddressAlignment;
};

constexpr ReadInMemory kReadInMemory[] = {
    {PT_PHDR, "PT_PHDR", false},
    {PT_NOTE, "PT_NOTE", true},
    {PT_GNU_PROPERTY, "PT_GNU_PROPERTY", true},
};

template <class Elf>
std::string checkSegments(const SegmentTable<Elf>& segments, const ElfReader& file, Image& image,
                          typename Elf::Segment& dynamic) {
    const LoadableSegment* previous = nullptr;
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
                if (segment.p_memsz > Elf::kAddressSpaceEnd ||
                    segment.p_vaddr > Elf::kAddressSpaceEnd - segment.p_memsz) {
                    return "Ladbares Segment liegt ausserhalb des Adressraums";
                }
                if (previous != nullptr && segment.p_vaddr < previous->address) {
                    return "Ladbare Segmente sind nicht nach Adressen aufsteigend geordnet";
                }
                // The loader reserves the image up to the last segment's end
                // and maps each segment's pages, its zero-filled end
                // included, over that reservation in turn: pages that ran
                // into the next segment's would be mapped over by it, and
                // beyond the last one they would land on whatever else is
                // mapped there.
                if (previous != nullptr &&
                    pageEnd(previous->address + previous->memorySize) > pageStart(segment.p_vaddr)) {
                    return "Ladbares Segment reicht im Speicher in die Seiten des naechsten ladbaren Segments";
                }
                image.add(LoadableSegment{segment.p_vaddr, segment.p_filesz, segment.p_memsz, segment.p_offset,
                                          segment.p_flags});
                previous = image.last();
                break;
            case PT_DYNAMIC:
                ++dynamicSegments;
                dynamic = segment;
                break;
            case PT_TLS:
                // The loader ignores an empty TLS segment.
                if (segment.p_memsz != 0) {
                    ++threadLocalSegments;
                }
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
        for (const ReadInMemory& read : kReadInMemory) {
            if (segment.p_type != read.type ||
                (read.onlyAtAddressAlignment && segment.p_align != sizeof(typename Elf::Address))) {
                continue;
            }
            const std::uint64_t size =
                segment.p_type == PT_PHDR ? segments.size() * sizeof(typename Elf::Segment) : segment.p_memsz;
            if (!image.inMemory(Range{segment.p_vaddr, size}, PF_R)) {
                return std::string("Segment vom Typ ") + read.name + " liegt nicht in einem ladbaren Segment";
            }
        }
        // After relocating, the loader makes the whole pages of this range
        // read-only, from the page its start lies in up to the page its end
        // lies in (that one not): LLD ends the range at a page end beyond
        // its segment's memory size.
        if (segment.p_type == PT_GNU_RELRO) {
            if (segment.p_memsz > Elf::kAddressSpaceEnd || segment.p_vaddr > Elf::kAddressSpaceEnd - segment.p_memsz) {
                return kRelroMisplaced;
            }
            const std::uint64_t start = pageStart(segment.p_vaddr);
            const std::uint64_t end = pageStart(segment.p_vaddr + segment.p_memsz);
            if (end > start && !image.inPages(Range{start, end - start}, PF_W)) {
                return kRelroMisplaced;
            }
        }
        // The loader copies the initial image of the thread-local data for
        // every thread, and takes an alignment only a power of two up to a
        // page can have.
        if (segment.p_type == PT_TLS && segment.p_memsz != 0) {
            const bool alignmentValid = (segment.p_align & (segment.p_align - 1)) == 0 && segment.p_align <= pageSize();
            if (segment.p_filesz > segment.p_memsz || segment.p_memsz > kThreadLocalDataAtMost || !alignmentValid ||
                image.inFilePart(Range{segment.p_vaddr, segment.p_filesz}, PF_R) == nullptr) {
                return "Das TLS-Segment ist ungueltig";
            }
        }
    }
    return std::string();
}

// The dynamic entries the loader reads, each as its last entry gives it, as
// the loader takes them. A real library has a few dozen entries and the
// check reads them before every load: each is stored by its tag, with no
// search for where it goes.
class DynamicEntries {
public:
    struct Entry {
        bool present;
        std::uint64_t value;
    };

    // Where the entry of `tag` is kept; the tags below DT_ENCODING's range
    // end are their own place.
    static constexpr unsigned placeOf(std::int64_t tag) {
        if (tag >= 0 && tag < kLowTags) {
            return static_cast<unsigned>(tag);
        }
        switch (tag) {
            case DT_GNU_HASH:
                return kLowTags;
            case DT_VERSYM:
                return kLowTags + 1;
            case DT_VERDEF:
                return kLowTags + 2;
            case DT_VERNEED:
                return kLowTags + 3;
            default:
                return kNowhere;
        }
    }

    // A DT_NEEDED, DT_RPATH or DT_RUNPATH entry: a name the loader searches
    // with, or where it searches.
    struct SearchEntry {
        std::int64_t tag;
        std::uint64_t stringOffset;
    };

    void add(std::int64_t tag, std::uint64_t value) {
        if (tag >= 0 && tag < kLowTags) {
            values[tag] = value;
            present |= std::uint64_t{1} << tag;
            if (((kLowStringTags >> tag) & 1) != 0) {
                noteStringOffset(tag, value);
            }
            if (tag == DT_NEEDED || tag == DT_RPATH || tag == DT_RUNPATH) {
                noteSearchEntry(SearchEntry{tag, value});
            }
            return;
        }
        addHigh(tag, value);
    }

    Entry operator[](unsigned place) const {
        const bool isPresent = ((present >> place) & 1) != 0;
        return Entry{isPresent, isPresent ? values[place] : 0};
    }

    bool hasFilter() const { return filter; }

    // The largest offset any entry gives into the string table, and the
    // name of the first entry that gives it.
    const Entry& highestStringOffset() const { return highestOffset; }
    const char* highestStringOffsetTag() const { return stringTagName(highestOffsetTag); }

    // Every search entry, in file order: as a rule on the stack, as the
    // check allocates nothing for a real library.
    template <class Visit>
    bool everySearchEntry(const Visit& visit) const {
        for (std::size_t index = 0; index < searchEntryCount && index < kSearchEntriesInline; ++index) {
            if (!visit(searchEntries[index])) {
                return false;
            }
        }
        for (const SearchEntry& entry : moreSearchEntries) {
            if (!visit(entry)) {
                return false;
            }
        }
        return true;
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

private:
    static constexpr std::size_t kSearchEntriesInline = 16;
    static constexpr std::int64_t kLowTags = DT_RELRENT + 1;
    static constexpr unsigned kNowhere = ~0U;
    static constexpr std::uint64_t kLowStringTags = (std::uint64_t{1} << DT_NEEDED) | (std::uint64_t{1} << DT_SONAME) |
                                                    (std::uint64_t{1} << DT_RPATH) | (std::uint64_t{1} << DT_RUNPATH);
    static_assert(kLowTags + 4 <= 64, "every place has its bit");

    void addHigh(std::int64_t tag, std::uint64_t value) {
        const unsigned place = placeOf(tag);
        if (place != kNowhere) {
            values[place] = value;
            present |= std::uint64_t{1} << place;
            return;
        }
        if (stringTagName(tag) != nullptr) {
            noteStringOffset(tag, value);
        }
        if (tag == DT_FILTER || tag == DT_AUXILIARY) {
            filter = true;
        }
    }

    void noteStringOffset(std::int64_t tag, std::uint64_t value) {
        if (!highestOffset.present || value > highestOffset.value) {
            highestOffset = Entry{true, value};
            highestOffsetTag = tag;
        }
    }

    void noteSearchEntry(const SearchEntry& entry) {
        if (searchEntryCount < kSearchEntriesInline) {
            searchEntries[searchEntryCount++] = entry;
        } else {
            moreSearchEntries.push_back(entry);
        }
    }

    // Read only where `present` has the place's bit.
    std::uint64_t values[kLowTags + 4];
    std::uint64_t present = 0;
    bool filter = false;
    Entry highestOffset{false, 0};
    std::int64_t highestOffsetTag = 0;
    SearchEntry searchEntries[kSearchEntriesInline];
    std::size_t searchEntryCount = 0;
    std::vector<SearchEntry> moreSearchEntries;
};

// A table the dynamic entries give by its address and its size in bytes.
struct SizedTable {
    const char* name;
    const char* sizeName;
    unsigned table;
    unsigned size;
    std::uint64_t entrySize;
};

// The loader indexes the buckets, the chains and the Bloom filter by the
// numbers in the tables' headers (no buckets means no symbols to it), which
// lie in the first page of a real library: reading them costs no further
// call as a rule.
template <class Elf>
bool hashTablesFit(const DynamicEntries& entries, const Image& image, const ElfReader& file) {
    const auto fits = [&image](std::uint64_t address, std::uint64_t size) {
        return image.inFilePart(Range{address, size}, PF_R) != nullptr;
    };
    const DynamicEntries::Entry gnuHashTable = entries[DynamicEntries::placeOf(DT_GNU_HASH)];
    if (gnuHashTable.present) {
        const std::uint64_t address = gnuHashTable.value;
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
    const DynamicEntries::Entry hashTable = entries[DynamicEntries::placeOf(DT_HASH)];
    if (hashTable.present) {
        const std::uint64_t address = hashTable.value;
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

// The loader reads the tables from the file's image and walks the arrays of
// functions in memory: empty when every one of `tables` lies where it is
// read, else the refusal.
template <class Tables>
std::string checkTables(const Tables& tables, const DynamicEntries& entries, const Image& image, bool inFilePart) {
    for (const SizedTable& table : tables) {
        const DynamicEntries::Entry address = entries[table.table];
        const DynamicEntries::Entry size = entries[table.size];
        if (address.present != size.present) {
            return std::string("Tabelle ") + table.name + " und Groesse " + table.sizeName +
                   " stehen nicht beide in den dynamischen Eintraegen";
        }
        if (!address.present) {
            continue;
        }
        if (size.value % table.entrySize != 0) {
            return std::string("Groesse ") + table.sizeName + " ist kein Vielfaches der Eintragsgroesse";
        }
        const Range range{address.value, size.value};
        if (inFilePart ? image.inFilePart(range, PF_R) == nullptr : !image.inMemory(range)) {
            return std::string("Tabelle ") + table.name + " liegt nicht in einem ladbaren Segment";
        }
    }
    return std::string();
}

template <class Elf>
std::string checkDynamicEntries(const DynamicEntries& entries, const Image& image, const ElfReader& file) {
    using Entry = DynamicEntries::Entry;
    constexpr auto kPlaceOf = DynamicEntries::placeOf;
    const Entry symbolTable = entries[kPlaceOf(DT_SYMTAB)];
    const Entry stringTable = entries[kPlaceOf(DT_STRTAB)];
    const Entry stringTableSize = entries[kPlaceOf(DT_STRSZ)];
    if (entries.hasFilter()) {
        return "Filterbibliotheken (DT_FILTER, DT_AUXILIARY) werden nicht geladen";
    }
    if (!symbolTable.present || !stringTable.present ||
        (!entries[kPlaceOf(DT_HASH)].present && !entries[kPlaceOf(DT_GNU_HASH)].present)) {
        return "Symboltabelle, Zeichenkettentabelle oder Hashtabelle fehlt";
    }
    // The loader asserts these sizes, and reads the entry size of every
    // relocation table present without looking whether it is there.
    static constexpr struct {
        const char* name;
        unsigned entry;
        std::uint64_t expected;
        std::int64_t requiredByTag;  // DT_NULL: by none
    } kEntrySizes[] = {
        {"DT_SYMENT", kPlaceOf(DT_SYMENT), sizeof(typename Elf::Symbol), DT_NULL},
        {"DT_RELAENT", kPlaceOf(DT_RELAENT), sizeof(typename Elf::Rela), DT_RELA},
        {"DT_RELENT", kPlaceOf(DT_RELENT), sizeof(typename Elf::Rel), DT_REL},
        {"DT_RELRENT", kPlaceOf(DT_RELRENT), sizeof(typename Elf::Address), DT_RELR},
    };
    for (const auto& entrySize : kEntrySizes) {
        const Entry entry = entries[entrySize.entry];
        const bool required = entrySize.requiredByTag != DT_NULL && entries[kPlaceOf(entrySize.requiredByTag)].present;
        if ((entry.present || required) && (!entry.present || entry.value != entrySize.expected)) {
            return std::string("Eintragsgroesse ") + entrySize.name + " fehlt oder ist nicht " +
                   std::to_string(entrySize.expected);
        }
    }
    const Entry pltRelocationKind = entries[kPlaceOf(DT_PLTREL)];
    if ((entries[kPlaceOf(DT_JMPREL)].present || pltRelocationKind.present) &&
        pltRelocationKind.value != kHostPltRelocationKind) {
        return kHostPltRelocationKind == DT_RELA ? "DT_PLTREL fehlt oder nennt nicht DT_RELA"
                                                 : "DT_PLTREL fehlt oder nennt nicht DT_REL";
    }
    constexpr std::uint64_t kPltEntrySize =
        kHostPltRelocationKind == DT_RELA ? sizeof(typename Elf::Rela) : sizeof(typename Elf::Rel);
    static constexpr SizedTable kReadTables[] = {
        {"DT_STRTAB", "DT_STRSZ", kPlaceOf(DT_STRTAB), kPlaceOf(DT_STRSZ), 1},
        {"DT_RELA", "DT_RELASZ", kPlaceOf(DT_RELA), kPlaceOf(DT_RELASZ), sizeof(typename Elf::Rela)},
        {"DT_REL", "DT_RELSZ", kPlaceOf(DT_REL), kPlaceOf(DT_RELSZ), sizeof(typename Elf::Rel)},
        {"DT_RELR", "DT_RELRSZ", kPlaceOf(DT_RELR), kPlaceOf(DT_RELRSZ), sizeof(typename Elf::Address)},
        {"DT_JMPREL", "DT_PLTRELSZ", kPlaceOf(DT_JMPREL), kPlaceOf(DT_PLTRELSZ), kPltEntrySize},
    };
    static constexpr SizedTable kMappedArrays[] = {
        {"DT_INIT_ARRAY", "DT_INIT_ARRAYSZ", kPlaceOf(DT_INIT_ARRAY), kPlaceOf(DT_INIT_ARRAYSZ),
         sizeof(typename Elf::Address)},
        {"DT_FINI_ARRAY", "DT_FINI_ARRAYSZ", kPlaceOf(DT_FINI_ARRAY), kPlaceOf(DT_FINI_ARRAYSZ),
         sizeof(typename Elf::Address)},
        {"DT_PREINIT_ARRAY", "DT_PREINIT_ARRAYSZ", kPlaceOf(DT_PREINIT_ARRAY), kPlaceOf(DT_PREINIT_ARRAYSZ),
         sizeof(typename Elf::Address)},
    };
    std::string refusal = checkTables(kReadTables, entries, image, true);
    if (refusal.empty()) {
        refusal = checkTables(kMappedArrays, entries, image, false);
    }
    if (!refusal.empty()) {
        return refusal;
    }
    // The loader takes the version index of every symbol it relocates from
    // DT_VERSYM into the versions it read from DT_VERNEED and DT_VERDEF, and
    // reads DT_VERSYM without looking whether it is there once either of
    // those gave it versions.
    const bool hasVersionRecords = entries[kPlaceOf(DT_VERNEED)].present || entries[kPlaceOf(DT_VERDEF)].present;
    if (entries[kPlaceOf(DT_VERSYM)].present != hasVersionRecords) {
        return "Versionstabelle DT_VERSYM und Versionseintraege (DT_VERNEED, DT_VERDEF) stehen nicht beide in den "
               "dynamischen Eintraegen";
    }
    static constexpr struct {
        const char* name;
        unsigned entry;
        std::uint64_t leastSize;
    } kStartedTables[] = {
        {"DT_SYMTAB", kPlaceOf(DT_SYMTAB), sizeof(typename Elf::Symbol)},
        {"DT_HASH", kPlaceOf(DT_HASH), 2 * sizeof(Elf32_Word)},
        {"DT_GNU_HASH", kPlaceOf(DT_GNU_HASH), 4 * sizeof(Elf32_Word)},
        {"DT_VERSYM", kPlaceOf(DT_VERSYM), sizeof(Elf32_Half)},
        {"DT_VERDEF", kPlaceOf(DT_VERDEF), sizeof(Elf32_Verdef)},
        {"DT_VERNEED", kPlaceOf(DT_VERNEED), sizeof(Elf32_Verneed)},
    };
    for (const auto& table : kStartedTables) {
        const Entry entry = entries[table.entry];
        if (entry.present && image.inFilePart(Range{entry.value, table.leastSize}, PF_R) == nullptr) {
            return std::string("Tabelle ") + table.name + " liegt nicht in einem ladbaren Segment";
        }
    }
    if (!hashTablesFit<Elf>(entries, image, file)) {
        return "Die Hashtabelle reicht ueber ihr Segment hinaus oder hat keinen Bloom-Filter";
    }
    const Entry init = entries[kPlaceOf(DT_INIT)];
    if (init.present && image.inFilePart(Range{init.value, 1}, PF_X) == nullptr) {
        return "DT_INIT zeigt nicht auf ausfuehrbaren Code";
    }
    const Entry fini = entries[kPlaceOf(DT_FINI)];
    if (fini.present && image.inFilePart(Range{fini.value, 1}, PF_X) == nullptr) {
        return "DT_FINI zeigt nicht auf ausfuehrbaren Code";
    }
    const Entry& highestStringOffset = entries.highestStringOffset();
    if (highestStringOffset.present && highestStringOffset.value >= stringTableSize.value) {
        return std::string("Der Eintrag ") + entries.highestStringOffsetTag() +
               " verweist hinter das Ende der Zeichenkettentabelle";
    }
    // Every string named above ends inside the table once its last byte is a NUL.
    const LoadableSegment* stringSegment = image.inFilePart(Range{stringTable.value, stringTableSize.value}, PF_R);
    char lastByte = 1;
    if (stringTableSize.value == 0 ||
        !file.copy(Image::fileOffset(*stringSegment, stringTable.value + stringTableSize.value - 1), &lastByte, 1) ||
        lastByte != '\0') {
        return "Die Zeichenkettentabelle endet nicht mit einem Nullzeichen";
    }
    return std::string();
}

// The substitution token `text` begins with, as the loader reads one
// ("ORIGIN" for "$ORIGIN/lib" and "${ORIGIN}/lib"); empty for none.
std::string_view leadingToken(std::string_view text) {
    if (text.size() < 2 || text[0] != '$') {
        return std::string_view();
    }
    if (text[1] == '{') {
        const std::string_view::size_type close = text.find('}');
        return close == std::string_view::npos ? std::string_view() : text.substr(2, close - 2);
    }
    std::size_t end = 1;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '_')) {
        ++end;
    }
    return text.substr(1, end - 1);
}

// Whether the loader reads `entry` as an absolute path once it has put in
// its tokens: $ORIGIN is the folder of the library, while $LIB and $PLATFORM
// stand for relative names ("lib64", "x86_64") and an unknown token for itself.
bool isAbsoluteOnceExpanded(std::string_view entry) {
    return (!entry.empty() && entry[0] == '/') || leadingToken(entry) == "ORIGIN";
}

// The loader resolves a relative run path entry, and a needed name with a
// slash, against the current directory of the process: whoever can write
// there, or in the folder a user opened a file from, would put code into the
// host. Empty when every search entry is absolute or a plain name.
template <class Elf>
std::string checkSearchEntries(const DynamicEntries& entries, const Image& image, const ElfReader& file) {
    const DynamicEntries::Entry stringTable = entries[DynamicEntries::placeOf(DT_STRTAB)];
    const std::uint64_t tableSize = entries[DynamicEntries::placeOf(DT_STRSZ)].value;
    const std::uint64_t tableOffset =
        Image::fileOffset(*image.inFilePart(Range{stringTable.value, tableSize}, PF_R), stringTable.value);
    // The table ends with a NUL (checked before), so every string ends in it.
    const char* strings = reinterpret_cast<const char*>(file.held(tableOffset, tableSize));
    std::string copied;
    if (strings == nullptr) {
        copied.resize(static_cast<std::size_t>(tableSize));
        if (!file.copy(tableOffset, copied.data(), copied.size())) {
            return "Die Zeichenkettentabelle kann nicht gelesen werden";
        }
        strings = copied.data();
    }
    std::string refusal;
    entries.everySearchEntry([&](const DynamicEntries::SearchEntry& entry) {
        const std::string_view text(strings + entry.stringOffset);
        const char* const tag = DynamicEntries::stringTagName(entry.tag);
        if (entry.tag == DT_NEEDED) {
            if (text.find('/') != std::string_view::npos && !isAbsoluteOnceExpanded(text)) {
                refusal = std::string("Der Eintrag ") + tag + " nennt den relativen Pfad \"" + std::string(text) +
                          "\", den der Lader im aktuellen Verzeichnis des Prozesses suchte (Abhilfe: die Bibliothek "
                          "ueber ihren "
                          "soname oder mit -l binden)";
            }
            return refusal.empty();
        }
        for (std::string_view rest = text;;) {
            const std::string_view::size_type colon = rest.find(':');
            const std::string_view searched = rest.substr(0, colon);
            if (!isAbsoluteOnceExpanded(searched)) {
                refusal = std::string("Der Eintrag ") + tag + " nennt den Suchpfad \"" + std::string(searched) +
                          "\", der nicht absolut ist: der Lader suchte dort im aktuellen Verzeichnis des Prozesses "
                          "(Abhilfe: einen absoluten Pfad oder $ORIGIN/... als Laufzeitpfad binden)";
                return false;
            }
            if (colon == std::string_view::npos) {
                return true;
            }
            rest.remove_prefix(colon + 1);
        }
    });
    return refusal;
}

template <class Elf>
std::string checkElfFile(const ElfReader& file) {
    typename Elf::Header header{};
    if (!file.copy(0, &header, sizeof header) || header.e_phentsize != sizeof(typename Elf::Segment)) {
        return std::string();  // the loader refuses such a header itself
    }
    SegmentTable<Elf> segments(header.e_phnum);
    segments.resize(header.e_phnum);
    if (!segments.empty() &&
        !file.copy(header.e_phoff, segments.data(), segments.size() * sizeof(typename Elf::Segment))) {
        return std::string();  // the loader reads the program headers itself and fails
    }
    Image image(segments.size());
    typename Elf::Segment dynamic{};
    std::string segmentRefusal = checkSegments<Elf>(segments, file, image, dynamic);
    if (!segmentRefusal.empty()) {
        return segmentRefusal;
    }
    // The loader finds the dynamic entries at their address, not at the
    // segment's file offset: read them where the address maps them from.
    const LoadableSegment* dynamicHolder = image.inFilePart(Range{dynamic.p_vaddr, dynamic.p_filesz}, PF_W);
    DynamicEntries entries;
    if (!file.everyDynamicEntry(Image::fileOffset(*dynamicHolder, dynamic.p_vaddr), dynamic.p_filesz,
                                [&entries](std::int64_t tag, std::uint64_t value) { entries.add(tag, value); })) {
        return "Die dynamischen Eintraege enden nicht innerhalb ihres Segments";
    }
    std::string refusal = checkDynamicEntries<Elf>(entries, image, file);
    return refusal.empty() ? checkSearchEntries<Elf>(entries, image, file) : refusal;
}

std::string checkOpenFile(int descriptor, std::uint64_t fileSize) {
    const ElfReader file(descriptor, fileSize);
    // A file of another format, class or byte order: the loader gives its own reason.
    if (!file.isHostElf()) {
        return std::string();
    }
    return sizeof(void*) == 8 ? checkElfFile<Elf64>(file) : checkElfFile<Elf32>(file);
}

}  // namespace

ElfFileCheck::ElfFileCheck(const std::string& path)
    // Not blocking: a FIFO or device put in the library's place must not
    // stop the process in open, and a terminal must not become its own.
    : descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {
    struct stat status;  // filled by fstat, read only when it succeeded
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        return;
    }
    identity = identityOfStatus(status);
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

int ElfFileCheck::getDescriptor() const {
    return descriptor;
}

int ElfFileCheck::releaseDescriptor() {
    const int released = descriptor;
    descriptor = -1;
    return released;
}

bool ElfFileCheck::isStillAt(const std::string& path) const {
    struct stat atPath {};
    // The open descriptor keeps the checked file's inode from being reused,
    // so an equal identity at the path is that very file, and with the same
    // size and times also its checked content.
    return identity && ::stat(path.c_str(), &atPath) == 0 && identityOfStatus(atPath) == *identity;
}

}  // namespace navu::tools::detail
