// The names a plugin file exports and imports, read from the file alone: a
// library without section headers shows them all, and a file cut short or
// crafted shows no name the intact file does not have. The PE reader is
// also run on every platform on a PE file made by hand.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <elf.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/CraftedLibraries.h"
#include "tests/support/PluginTree.h"
#include "toolkit/LibrarySymbols.h"
#include "toolkit/detail/PeReader.h"

namespace {

using navu::tools::LibrarySymbols;

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

LibrarySymbols symbolsOfFile(const std::string& bytes) {
    navutest::PluginTree tree;
    return LibrarySymbols::read(tree.addFile("checkRead.dll", bytes));
}

TEST(LibrarySymbols, OfABuiltPluginAreItsEntryPointsAndWhatItTakesFromOthers) {
    const LibrarySymbols symbols = LibrarySymbols::read(navutest::builtPlugin("checkGood"));

    EXPECT_TRUE(contains(symbols.exported, "navu_plugin2_initialize"));
    EXPECT_TRUE(contains(symbols.exported, "createSelectList"));
    EXPECT_FALSE(contains(symbols.imported, "createSelectList"));
    EXPECT_TRUE(contains(symbols.imported, "__gxx_personality_v0"));
    EXPECT_FALSE(contains(symbols.exported, "__gxx_personality_v0"));
}

TEST(LibrarySymbols, OfAFileOfNoLibraryAreNone) {
    for (const std::string& bytes : {std::string(), std::string("not a library"), std::string(4096, '\0')}) {
        const LibrarySymbols symbols = symbolsOfFile(bytes);
        EXPECT_TRUE(symbols.exported.empty() && symbols.imported.empty()) << bytes.size();
    }
    const LibrarySymbols missing = LibrarySymbols::read(navutest::builtPlugin("checkGood") + ".missing");
    EXPECT_TRUE(missing.exported.empty() && missing.imported.empty());
}

// Each name read from a damaged file is one the intact file has.
void expectNoNameBeyondTheIntactFile(const LibrarySymbols& damaged, const LibrarySymbols& intact) {
    for (const std::string& name : damaged.exported) {
        EXPECT_TRUE(contains(intact.exported, name)) << name;
    }
    for (const std::string& name : damaged.imported) {
        EXPECT_TRUE(contains(intact.imported, name)) << name;
    }
}

TEST(LibrarySymbols, OfAFileCutShortAreAtMostThoseOfTheWholeFile) {
    const LibrarySymbols intact = LibrarySymbols::read(navutest::builtPlugin("checkGood"));
    const std::size_t size = navutest::builtPluginBytes("checkGood").size();
    for (const std::size_t length : {std::size_t{2}, std::size_t{64}, std::size_t{700}, size / 4, size / 2, size - 1}) {
        SCOPED_TRACE(length);
        expectNoNameBeyondTheIntactFile(symbolsOfFile(navutest::truncatedPlugin("checkGood", length)), intact);
    }
}

// A PE32 file made by hand: one section, which ends the file, holding an
// export directory of two names (its table of names last in the file) and
// an import directory of one library with two functions by name and one by
// ordinal. A row changes fields before the file is read.
class HandMadePe {
public:
    static constexpr std::size_t kLibraryHeaderPointer = 0x3C;
    static constexpr std::size_t kPeHeader = 0x40;
    static constexpr std::size_t kOptionalHeader = kPeHeader + 24;
    static constexpr std::size_t kDirectoryCount = kOptionalHeader + 92;
    static constexpr std::size_t kExportDirectoryEntry = kOptionalHeader + 96;
    static constexpr std::size_t kSectionHeader = kOptionalHeader + 224;
    static constexpr std::size_t kSectionFileOffset = kSectionHeader + 20;
    static constexpr std::size_t kSection = 0x200;
    static constexpr std::uint32_t kSectionAddress = 0x1000;
    static constexpr std::size_t kSectionSize = 0x200;
    static constexpr std::size_t kExportNameCount = kSection + 24;

    HandMadePe() : fileBytes(kSection + kSectionSize, '\0') {
        put(0, 0x5A4D, 2);  // "MZ"
        put(kLibraryHeaderPointer, kPeHeader, 4);
        put(kPeHeader, 0x00004550, 4);  // "PE\0\0"
        put(kPeHeader + 4, 0x14C, 2);   // i386
        put(kPeHeader + 6, 1, 2);       // one section
        put(kPeHeader + 20, 224, 2);    // optional header: 96 bytes and 16 directories
        put(kOptionalHeader, 0x10B, 2);
        put(kDirectoryCount, 16, 4);
        put(kExportDirectoryEntry, address(0x000), 4);
        put(kExportDirectoryEntry + 8, address(0x100), 4);
        put(kSectionHeader + 8, kSectionSize, 4);
        put(kSectionHeader + 12, kSectionAddress, 4);
        put(kSectionHeader + 16, kSectionSize, 4);
        put(kSectionFileOffset, kSection, 4);
        // Exports: the count and where the table of names lies.
        put(kExportNameCount, 2, 4);
        put(kSection + 32, address(0x1F8), 4);
        text(0x060, "createSelectList");
        text(0x080, "navu_plugin2_initialize");
        put(kSection + 0x1F8, address(0x060), 4);
        put(kSection + 0x1FC, address(0x080), 4);
        // Imports: one descriptor, then one of zeros; its thunks end with a zero.
        put(kSection + 0x100, address(0x160), 4);
        put(kSection + 0x100 + 12, address(0x140), 4);
        put(kSection + 0x100 + 16, address(0x160), 4);
        text(0x140, "libstdc++-6.dll");
        put(kSection + 0x160, address(0x180), 4);
        put(kSection + 0x164, address(0x1A0), 4);
        put(kSection + 0x168, 0x80000005U, 4);
        text(0x182, "__cxa_thread_atexit");
        text(0x1A2, "malloc");
    }

    void put(std::size_t offset, std::uint64_t value, unsigned size) {
        for (unsigned index = 0; index < size; ++index) {
            fileBytes[offset + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
        }
    }

    LibrarySymbols read() const {
        return navu::tools::detail::readPeSymbols(reinterpret_cast<const unsigned char*>(fileBytes.data()),
                                                  fileBytes.size());
    }

private:
    static std::uint32_t address(std::size_t inSection) {
        return kSectionAddress + static_cast<std::uint32_t>(inSection);
    }
    void text(std::size_t inSection, const char* name) {
        fileBytes.replace(kSection + inSection, std::strlen(name), name);
    }

    std::string fileBytes;
};

struct HandMadePeRow {
    const char* name;
    std::function<void(HandMadePe&)> edit;
    std::vector<std::string> exported;
    std::vector<std::string> imported;
};

void PrintTo(const HandMadePeRow& row, std::ostream* out) {
    *out << row.name;
}

class HandMadePeFile : public ::testing::TestWithParam<HandMadePeRow> {};

TEST_P(HandMadePeFile, ShowsTheNamesItsDirectoriesHoldInTheFile) {
    HandMadePe file;
    GetParam().edit(file);

    const LibrarySymbols symbols = file.read();

    EXPECT_EQ(symbols.exported, GetParam().exported);
    EXPECT_EQ(symbols.imported, GetParam().imported);
}

const std::vector<std::string> kHandMadeExports = {"createSelectList", "navu_plugin2_initialize"};
const std::vector<std::string> kHandMadeImports = {"__cxa_thread_atexit", "malloc"};

INSTANTIATE_TEST_SUITE_P(
    Reader, HandMadePeFile,
    ::testing::Values(
        HandMadePeRow{"intact", [](HandMadePe&) {}, kHandMadeExports, kHandMadeImports},
        // A count of names far beyond the file: the names the file holds.
        HandMadePeRow{"fourBillionExportNames",
                      [](HandMadePe& file) { file.put(HandMadePe::kExportNameCount, 0xFFFFFFFFU, 4); },
                      kHandMadeExports, kHandMadeImports},
        HandMadePeRow{
            "noDataDirectories", [](HandMadePe& file) { file.put(HandMadePe::kDirectoryCount, 0, 4); }, {}, {}},
        HandMadePeRow{"onlyTheExportDirectory",
                      [](HandMadePe& file) { file.put(HandMadePe::kDirectoryCount, 1, 4); },
                      kHandMadeExports,
                      {}},
        HandMadePeRow{"exportDirectoryOutsideEverySection",
                      [](HandMadePe& file) { file.put(HandMadePe::kExportDirectoryEntry, 0x5000, 4); },
                      {},
                      kHandMadeImports},
        HandMadePeRow{"sectionBeyondTheFile",
                      [](HandMadePe& file) { file.put(HandMadePe::kSectionFileOffset, 0x10000000, 4); },
                      {},
                      {}},
        HandMadePeRow{"peHeaderBeyondTheFile",
                      [](HandMadePe& file) { file.put(HandMadePe::kLibraryHeaderPointer, 0xFFFFFFF0U, 4); },
                      {},
                      {}}),
    [](const ::testing::TestParamInfo<HandMadePeRow>& info) { return std::string(info.param.name); });

#ifndef _WIN32

// The loader binds by the dynamic symbol table, which the dynamic entries
// give; the section headers are for linkers and debuggers.
TEST(LibrarySymbols, OfAnElfFileWithoutSectionHeadersAreThoseOfTheIntactFile) {
    std::string bytes = navutest::builtPluginBytes("checkGood");
    Elf64_Ehdr header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = SHN_UNDEF;
    std::memcpy(&bytes[0], &header, sizeof header);

    const LibrarySymbols stripped = symbolsOfFile(bytes);
    const LibrarySymbols intact = LibrarySymbols::read(navutest::builtPlugin("checkGood"));

    EXPECT_EQ(stripped.exported, intact.exported);
    EXPECT_EQ(stripped.imported, intact.imported);
    EXPECT_TRUE(contains(stripped.exported, "navu_plugin2_initialize"));
}

using navutest::ElfPluginEdit;

// Where the image's `address` lies in the file.
std::size_t fileOffsetOf(ElfPluginEdit& plugin, Elf64_Addr address) {
    for (const Elf64_Phdr& segment : plugin.segments()) {
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr && address < segment.p_vaddr + segment.p_filesz) {
            return static_cast<std::size_t>(segment.p_offset + (address - segment.p_vaddr));
        }
    }
    throw std::runtime_error("address outside the loadable segments");
}

// The 32-bit word `index` of the GNU hash table's header.
void setGnuHashWord(ElfPluginEdit& plugin, unsigned index, std::uint32_t value) {
    const std::size_t offset = fileOffsetOf(plugin, plugin.entry(DT_GNU_HASH).d_un.d_ptr) + std::size_t{4} * index;
    std::memcpy(&plugin.content()[offset], &value, sizeof value);
}

bool startsWith(const std::vector<std::string>& names, const std::vector<std::string>& first) {
    return names.size() >= first.size() && std::equal(first.begin(), first.end(), names.begin());
}

struct CraftedTables {
    const char* name;
    std::function<void(ElfPluginEdit&)> edit;
    // Whether the real symbols are still found first: a count that is too
    // large is believed as far as the file holds symbols, no further.
    bool realSymbolsFirst;
};

void PrintTo(const CraftedTables& crafted, std::ostream* out) {
    *out << crafted.name;
}

class CraftedSymbolTables : public ::testing::TestWithParam<CraftedTables> {};

// A table, size or count the file gives is not believed beyond the file.
TEST_P(CraftedSymbolTables, AreReadOnlyAsFarAsTheFileHoldsThem) {
    const LibrarySymbols intact = LibrarySymbols::read(navutest::builtPlugin("checkGood"));

    const LibrarySymbols crafted = symbolsOfFile(navutest::editedPlugin("checkGood", GetParam().edit));

    if (GetParam().realSymbolsFirst) {
        EXPECT_TRUE(startsWith(crafted.exported, intact.exported));
        EXPECT_TRUE(startsWith(crafted.imported, intact.imported));
    } else {
        EXPECT_EQ(crafted.exported, std::vector<std::string>());
        EXPECT_EQ(crafted.imported, std::vector<std::string>());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, CraftedSymbolTables,
    ::testing::Values(
        CraftedTables{"stringTableOfATerabyte",
                      [](ElfPluginEdit& plugin) { plugin.entry(DT_STRSZ).d_un.d_val = Elf64_Xword{1} << 40; }, false},
        CraftedTables{"stringTableBeyondTheFile",
                      [](ElfPluginEdit& plugin) { plugin.entry(DT_STRTAB).d_un.d_ptr += Elf64_Addr{1} << 32; }, false},
        CraftedTables{"symbolTableAtItsSegmentsEnd",
                      [](ElfPluginEdit& plugin) {
                          const Elf64_Phdr& first = plugin.segment(PT_LOAD);
                          plugin.entry(DT_SYMTAB).d_un.d_ptr = first.p_vaddr + first.p_filesz - 8;
                      },
                      false},
        CraftedTables{"symbolEntriesOfAnotherSize",
                      [](ElfPluginEdit& plugin) { plugin.entry(DT_SYMENT).d_un.d_val = 7; }, false},
        CraftedTables{"dynamicEntriesWithoutEnd",
                      [](ElfPluginEdit& plugin) {
                          for (Elf64_Dyn& entry : plugin.entries()) {
                              entry.d_tag = entry.d_tag == DT_NULL ? DT_DEBUG : entry.d_tag;
                          }
                      },
                      false},
        CraftedTables{"dynamicSegmentBeyondTheFile",
                      [](ElfPluginEdit& plugin) { plugin.segment(PT_DYNAMIC).p_vaddr += Elf64_Addr{1} << 40; }, false},
        CraftedTables{"bloomFilterOfFourBillionWords",
                      [](ElfPluginEdit& plugin) { setGnuHashWord(plugin, 2, 0xFFFFFFFFU); }, false},
        CraftedTables{"fourBillionBuckets", [](ElfPluginEdit& plugin) { setGnuHashWord(plugin, 0, 0xFFFFFFFFU); },
                      false},
        CraftedTables{"fourBillionUnhashedSymbols",
                      [](ElfPluginEdit& plugin) { setGnuHashWord(plugin, 1, 0xFFFFFFF0U); }, true}),
    [](const ::testing::TestParamInfo<CraftedTables>& info) { return std::string(info.param.name); });

#endif

}  // namespace
