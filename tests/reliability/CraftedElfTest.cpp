// ELF files on which the dynamic loader would crash, hang or end the process:
// each is refused with its reason before the loader is given its path, while
// every real library passes. The Windows loader checks its PE files itself.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/reliability/CraftedLibraries.h"
#include "tests/support/PluginTree.h"
#include "toolkit/DigestListVerifier.h"
#include "toolkit/SharedLib.h"

#ifndef _WIN32
#include "toolkit/detail/ElfFileCheck.h"
#endif

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;
using navutest::ElfPluginEdit;

// The test compares the whole message, so these texts must match the library's letter for letter.
// They also have to stay above kCraftedFiles: objects of one source file are initialised in the
// order of their definition, and the table copies these strings.
const std::string kTruncated = "Ladbares Segment reicht ueber das Dateiende hinaus, die Datei ist unvollstaendig";
const std::string kMissingTables = "Symboltabelle, Zeichenkettentabelle oder Hashtabelle fehlt";
const std::string kDynamicMisplaced =
    "Das dynamische Segment liegt nicht ausgerichtet im beschreibbaren Dateiteil eines ladbaren Segments";
const std::string kInvalidThreadLocal = "Das TLS-Segment ist ungueltig";
const std::string kInvalidHash = "Die Hashtabelle reicht ueber ihr Segment hinaus oder hat keinen Bloom-Filter";
const std::string kRelaPair = "Tabelle DT_RELA und Groesse DT_RELASZ stehen nicht beide in den dynamischen Eintraegen";

const std::string kLoadableOverlap =
    "Ladbares Segment reicht im Speicher in die Seiten des naechsten ladbaren Segments";
const std::string kRelroMisplaced =
    "Der nach dem Relozieren schreibgeschuetzte Bereich PT_GNU_RELRO liegt nicht in einem beschreibbaren ladbaren "
    "Segment";
const std::string kProgramHeadersMisplaced = "Segment vom Typ PT_PHDR liegt nicht in einem ladbaren Segment";
const std::string kVersionPair =
    "Versionstabelle DT_VERSYM und Versionseintraege (DT_VERNEED, DT_VERDEF) stehen nicht beide in den dynamischen "
    "Eintraegen";

// An address no segment of a test plugin comes near.
constexpr Elf64_Addr kUnmapped = 0x7fff0000;

// One row of the table: a single edit to a good plugin and the refusal it must lead to.
struct Crafted {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    const char* name;
    // Receives a freshly parsed plugin for each test, so rows cannot influence one another.
    std::function<void(ElfPluginEdit&)> edit;
    // The message without the path and colon that the library puts in front.
    std::string reason;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would show the
// parameter as raw bytes.
void PrintTo(const Crafted& crafted, std::ostream* stream) {
    *stream << crafted.name;
}

// Returns the first loadable segment with the write flag, as a reference into the edit's own
// header list, so that assigning to a field changes the resulting file. Throws when there is none,
// which fails the row instead of leaving the plugin unedited.
Elf64_Phdr& writableSegment(ElfPluginEdit& plugin) {
    for (Elf64_Phdr& segment : plugin.segments()) {
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) != 0) {
            return segment;
        }
    }
    throw std::runtime_error("no writable segment");
}

// A program header the loader ignores, turned into one of `type`.
Elf64_Phdr& spareSegmentAs(ElfPluginEdit& plugin, std::uint32_t type) {
    // The retyping uses the header up: a second call on the same plugin looks for another
    // PT_GNU_STACK header and throws if the file has none. The other fields keep their values
    // until the caller sets them.
    Elf64_Phdr& spare = plugin.segment(PT_GNU_STACK);
    spare.p_type = type;
    return spare;
}

// A valid TLS segment in the writable segment's file part, made of a program
// header the loader ignores: the loader ignores an empty one too.
Elf64_Phdr& spareThreadLocalSegment(ElfPluginEdit& plugin) {
    const Elf64_Phdr& writable = writableSegment(plugin);
    Elf64_Phdr& tls = spareSegmentAs(plugin, PT_TLS);
    tls.p_offset = writable.p_offset;
    tls.p_vaddr = tls.p_paddr = writable.p_vaddr;
    tls.p_filesz = tls.p_memsz = 0x10;
    tls.p_align = 8;
    return tls;
}

constexpr Elf64_Addr kPage = 0x1000;

Elf64_Addr pageEnd(Elf64_Addr address) {
    return (address + kPage - 1) & ~(kPage - 1);
}

// Makes `header` a loadable segment the loader would accept the alignment of.
void turnIntoLoadable(Elf64_Phdr& header) {
    header.p_type = PT_LOAD;
    header.p_flags = PF_R | PF_W;
    header.p_align = kPage;
}

// Sets word `index` of the GNU hash table's header (buckets, first symbol,
// Bloom filter words, Bloom shift) in the file's content.
void setGnuHashHeaderWord(ElfPluginEdit& plugin, std::size_t index, Elf32_Word value) {
    // The dynamic entry holds a virtual address, whereas the edit needs a file offset, so the
    // segment that contains the address has to be found first.
    const Elf64_Addr address = plugin.entry(DT_GNU_HASH).d_un.d_ptr;
    for (const Elf64_Phdr& segment : plugin.segments()) {
        // Bounded by p_filesz, not p_memsz: what lies behind the file part has no bytes in the
        // file to change.
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr && address < segment.p_vaddr + segment.p_filesz) {
            // With p_offset 0x1000, p_vaddr 0x2000 and the table at 0x2300, word 2 lies at 0x1000
            // + 0x300 + 2 * 4 = 0x1308.
            const std::size_t offset = segment.p_offset + (address - segment.p_vaddr) + index * sizeof value;
            // Goes straight into the content, since the hash table is not among the structures the
            // edit keeps parsed.
            std::memcpy(&plugin.content()[offset], &value, sizeof value);
            return;
        }
    }
    throw std::runtime_error("no GNU hash table in the file");
}

const Crafted kCraftedFiles[] = {
    // What a copy or a write cut short leaves behind.
    {"CutBetweenTwoLoadableSegments",
     [](ElfPluginEdit& plugin) { plugin.content().resize(plugin.segment(PT_LOAD, 1).p_offset); }, kTruncated},
    {"ZeroFilledTail",
     [](ElfPluginEdit& plugin) {
         // Keeps the length, so the file does not count as cut short, and keeps the program
         // headers at the front. The dynamic entries lie in the writable part and now read as
         // zeros, that is as DT_NULL, so the list ends before it names a table. The parsed entries
         // were not edited and are therefore not written back over the zeros.
         std::string& content = plugin.content();
         const std::size_t from = writableSegment(plugin).p_offset;
         std::memset(&content[from], 0, content.size() - from);
     },
     kMissingTables},
    // Program headers.
    {"LoadableSegmentLargerInFileThanInMemory",
     [](ElfPluginEdit& plugin) { plugin.segment(PT_LOAD).p_filesz = plugin.segment(PT_LOAD).p_memsz + 1; },
     "Ladbares Segment ist in der Datei groesser als im Speicher"},
    {"LoadableSegmentsDescending",
     [](ElfPluginEdit& plugin) { std::swap(plugin.segment(PT_LOAD, 0), plugin.segment(PT_LOAD, 1)); },
     "Ladbare Segmente sind nicht nach Adressen aufsteigend geordnet"},
    // The loader maps each segment's pages over its reservation, which ends
    // with the last segment: a segment running into the next one's pages is
    // mapped over, one running past the last one's end lands on foreign
    // mappings. A header turned into a loadable segment inside the writable
    // one ends the reservation early.
    {"LoadableSegmentRunsIntoTheNext",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& first = plugin.segment(PT_LOAD, 0);
         first.p_memsz = plugin.segment(PT_LOAD, 1).p_vaddr - first.p_vaddr + 0x10;
     },
     kLoadableOverlap},
    {"LoadableSegmentEndsInTheNextOnesFirstPage",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& third = plugin.segment(PT_LOAD, 2);
         third.p_memsz = writableSegment(plugin).p_vaddr - third.p_vaddr;
     },
     kLoadableOverlap},
    {"LoadableSegmentRunsPastTheLastOnesEnd",
     [](ElfPluginEdit& plugin) {
         const Elf64_Phdr& last = writableSegment(plugin);
         Elf64_Phdr& third = plugin.segment(PT_LOAD, 2);
         third.p_memsz = last.p_vaddr + last.p_memsz + 0x100000 - third.p_vaddr;
     },
     kLoadableOverlap},
    {"RelroTurnedIntoLoadable", [](ElfPluginEdit& plugin) { turnIntoLoadable(plugin.segment(PT_GNU_RELRO)); },
     kLoadableOverlap},
    {"ThreadLocalSegmentTurnedIntoLoadable",
     [](ElfPluginEdit& plugin) { turnIntoLoadable(spareThreadLocalSegment(plugin)); }, kLoadableOverlap},
    {"LoadableSegmentBeyondTheAddressSpace",
     [](ElfPluginEdit& plugin) { writableSegment(plugin).p_vaddr = (Elf64_Addr{1} << 47) - 0x100; },
     "Ladbares Segment liegt ausserhalb des Adressraums"},
    {"NoExecutableSegment",
     [](ElfPluginEdit& plugin) {
         for (Elf64_Phdr& segment : plugin.segments()) {
             segment.p_flags &= ~PF_X;
         }
     },
     "Kein ladbares Segment enthaelt ausfuehrbaren Code"},
    {"NoDynamicSegment", [](ElfPluginEdit& plugin) { plugin.segment(PT_DYNAMIC).p_type = PT_NULL; },
     "Die Datei hat nicht genau ein dynamisches Segment"},
    {"TwoDynamicSegments",
     [](ElfPluginEdit& plugin) { spareSegmentAs(plugin, PT_DYNAMIC) = plugin.segment(PT_DYNAMIC); },
     "Die Datei hat nicht genau ein dynamisches Segment"},
    {"DynamicSegmentOutsideTheImage", [](ElfPluginEdit& plugin) { plugin.segment(PT_DYNAMIC).p_vaddr = kUnmapped; },
     kDynamicMisplaced},
    {"DynamicSegmentInReadOnlySegment",
     [](ElfPluginEdit& plugin) { plugin.segment(PT_DYNAMIC).p_vaddr = plugin.segment(PT_LOAD, 0).p_vaddr; },
     kDynamicMisplaced},
    {"DynamicSegmentMisaligned", [](ElfPluginEdit& plugin) { plugin.segment(PT_DYNAMIC).p_vaddr += 4; },
     kDynamicMisplaced},
    // The loader makes the whole pages of the range read-only.
    {"RelroOutsideTheImage",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& relro = plugin.segment(PT_GNU_RELRO);
         relro.p_vaddr = kUnmapped;
         relro.p_memsz = 2 * kPage;
     },
     kRelroMisplaced},
    {"RelroOverTheCode",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& code = plugin.segment(PT_LOAD, 1);
         code.p_memsz = pageEnd(code.p_vaddr + code.p_filesz) - code.p_vaddr;
         Elf64_Phdr& relro = plugin.segment(PT_GNU_RELRO);
         relro.p_vaddr = code.p_vaddr;
         relro.p_memsz = code.p_memsz;
     },
     kRelroMisplaced},
    {"ProgramHeaderSegmentOutsideTheImage",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& phdr = spareSegmentAs(plugin, PT_PHDR);
         phdr.p_vaddr = kUnmapped;
         phdr.p_memsz = 0x200;
     },
     kProgramHeadersMisplaced},
    // The loader reads as many program headers there as the file header
    // counts, whatever the segment's size says.
    {"ProgramHeaderTableRunsPastTheImage",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& last = writableSegment(plugin);
         last.p_memsz = pageEnd(last.p_vaddr + last.p_memsz) - last.p_vaddr;
         Elf64_Phdr& phdr = spareSegmentAs(plugin, PT_PHDR);
         phdr.p_vaddr = last.p_vaddr + last.p_memsz - sizeof(Elf64_Phdr);
         phdr.p_memsz = sizeof(Elf64_Phdr);
     },
     kProgramHeadersMisplaced},
    {"ProgramHeaderTableInUnreadableSegment",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& third = plugin.segment(PT_LOAD, 2);
         third.p_flags = 0;
         Elf64_Phdr& phdr = spareSegmentAs(plugin, PT_PHDR);
         phdr.p_vaddr = third.p_vaddr;
         phdr.p_memsz = plugin.segments().size() * sizeof(Elf64_Phdr);
     },
     kProgramHeadersMisplaced},
    // The loader reads notes of 8-byte alignment (program properties) in memory.
    {"EightByteNoteOutsideTheImage",
     [](ElfPluginEdit& plugin) {
         plugin.segment(PT_NOTE).p_align = 8;
         plugin.segment(PT_NOTE).p_vaddr = kUnmapped;
     },
     "Segment vom Typ PT_NOTE liegt nicht in einem ladbaren Segment"},
    {"PropertyNoteOutsideTheImage",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& property = spareSegmentAs(plugin, PT_GNU_PROPERTY);
         property.p_align = 8;
         property.p_vaddr = kUnmapped;
         property.p_memsz = 0x20;
     },
     "Segment vom Typ PT_GNU_PROPERTY liegt nicht in einem ladbaren Segment"},
    {"TwoThreadLocalSegments",
     [](ElfPluginEdit& plugin) {
         spareThreadLocalSegment(plugin);
         plugin.segment(PT_GNU_EH_FRAME).p_type = PT_TLS;
     },
     "Die Datei hat mehr als ein TLS-Segment"},
    {"ThreadLocalAlignmentNoPowerOfTwo", [](ElfPluginEdit& plugin) { spareThreadLocalSegment(plugin).p_align = 24; },
     kInvalidThreadLocal},
    {"ThreadLocalAlignmentAbovePage", [](ElfPluginEdit& plugin) { spareThreadLocalSegment(plugin).p_align = 1 << 20; },
     kInvalidThreadLocal},
    {"ThreadLocalDataHuge",
     [](ElfPluginEdit& plugin) { spareThreadLocalSegment(plugin).p_memsz = Elf64_Xword{1} << 40; },
     kInvalidThreadLocal},
    {"ThreadLocalImageOutsideTheFile",
     [](ElfPluginEdit& plugin) { spareThreadLocalSegment(plugin).p_vaddr = kUnmapped; }, kInvalidThreadLocal},
    {"ThreadLocalImageInUnreadableSegment",
     [](ElfPluginEdit& plugin) {
         Elf64_Phdr& third = plugin.segment(PT_LOAD, 2);
         third.p_flags = 0;
         spareThreadLocalSegment(plugin).p_vaddr = third.p_vaddr;
     },
     kInvalidThreadLocal},
    // Dynamic entries.
    {"DynamicEntriesWithoutEnd",
     [](ElfPluginEdit& plugin) {
         for (Elf64_Dyn& entry : plugin.entries()) {
             if (entry.d_tag == DT_NULL) {
                 entry.d_tag = DT_DEBUG;
             }
         }
     },
     "Die dynamischen Eintraege enden nicht innerhalb ihres Segments"},
    {"NoSymbolTable", [](ElfPluginEdit& plugin) { plugin.remove(DT_SYMTAB); }, kMissingTables},
    {"NoStringTable", [](ElfPluginEdit& plugin) { plugin.remove(DT_STRTAB); }, kMissingTables},
    {"NoHashTable", [](ElfPluginEdit& plugin) { plugin.remove(DT_GNU_HASH); }, kMissingTables},
    {"RelocationsWithoutSize", [](ElfPluginEdit& plugin) { plugin.remove(DT_RELASZ); }, kRelaPair},
    {"RelocationSizeWithoutTable", [](ElfPluginEdit& plugin) { plugin.remove(DT_RELA); }, kRelaPair},
    {"PltRelocationsWithoutSize", [](ElfPluginEdit& plugin) { plugin.remove(DT_PLTRELSZ); },
     "Tabelle DT_JMPREL und Groesse DT_PLTRELSZ stehen nicht beide in den dynamischen Eintraegen"},
    {"RelocationSizeNoMultipleOfEntries", [](ElfPluginEdit& plugin) { plugin.entry(DT_RELASZ).d_un.d_val += 1; },
     "Groesse DT_RELASZ ist kein Vielfaches der Eintragsgroesse"},
    {"RelocationEntrySizeWrong", [](ElfPluginEdit& plugin) { plugin.entry(DT_RELAENT).d_un.d_val = 16; },
     "Eintragsgroesse DT_RELAENT fehlt oder ist nicht 24"},
    {"RelocationEntrySizeMissing", [](ElfPluginEdit& plugin) { plugin.remove(DT_RELAENT); },
     "Eintragsgroesse DT_RELAENT fehlt oder ist nicht 24"},
    {"SymbolEntrySizeWrong", [](ElfPluginEdit& plugin) { plugin.entry(DT_SYMENT).d_un.d_val = 16; },
     "Eintragsgroesse DT_SYMENT fehlt oder ist nicht 24"},
    {"PltRelocationsOfOtherKind", [](ElfPluginEdit& plugin) { plugin.entry(DT_PLTREL).d_un.d_val = DT_REL; },
     "DT_PLTREL fehlt oder nennt nicht DT_RELA"},
    {"PltRelocationKindMissing", [](ElfPluginEdit& plugin) { plugin.remove(DT_PLTREL); },
     "DT_PLTREL fehlt oder nennt nicht DT_RELA"},
    {"StringTableOutsideTheImage", [](ElfPluginEdit& plugin) { plugin.entry(DT_STRTAB).d_un.d_ptr = kUnmapped; },
     "Tabelle DT_STRTAB liegt nicht in einem ladbaren Segment"},
    {"StringTableSizeBeyondTheFile",
     [](ElfPluginEdit& plugin) { plugin.entry(DT_STRSZ).d_un.d_val = plugin.content().size(); },
     "Tabelle DT_STRTAB liegt nicht in einem ladbaren Segment"},
    // Behind the file part of a segment the image holds zeros, not the table.
    {"RelocationsBehindTheFilePart",
     [](ElfPluginEdit& plugin) {
         plugin.entry(DT_RELA).d_un.d_ptr = writableSegment(plugin).p_vaddr + writableSegment(plugin).p_filesz;
     },
     "Tabelle DT_RELA liegt nicht in einem ladbaren Segment"},
    {"SymbolTableOutsideTheImage", [](ElfPluginEdit& plugin) { plugin.entry(DT_SYMTAB).d_un.d_ptr = kUnmapped; },
     "Tabelle DT_SYMTAB liegt nicht in einem ladbaren Segment"},
    {"HashTableOutsideTheImage", [](ElfPluginEdit& plugin) { plugin.entry(DT_GNU_HASH).d_un.d_ptr = kUnmapped; },
     "Tabelle DT_GNU_HASH liegt nicht in einem ladbaren Segment"},
    {"GnuHashWithoutBloomFilter", [](ElfPluginEdit& plugin) { setGnuHashHeaderWord(plugin, 2, 0); }, kInvalidHash},
    {"GnuHashBeyondItsSegment", [](ElfPluginEdit& plugin) { setGnuHashHeaderWord(plugin, 0, 0x1000000); },
     kInvalidHash},
    {"VersionNeedsOutsideTheImage", [](ElfPluginEdit& plugin) { plugin.entry(DT_VERNEED).d_un.d_ptr = kUnmapped; },
     "Tabelle DT_VERNEED liegt nicht in einem ladbaren Segment"},
    // The loader reads a symbol's version index from DT_VERSYM into the
    // versions DT_VERNEED and DT_VERDEF give.
    {"VersionSymbolsWithoutVersionNeeds", [](ElfPluginEdit& plugin) { plugin.remove(DT_VERNEED); }, kVersionPair},
    {"VersionNeedsWithoutVersionSymbols", [](ElfPluginEdit& plugin) { plugin.remove(DT_VERSYM); }, kVersionPair},
    {"VersionDefinitionsWithoutVersionSymbols",
     [](ElfPluginEdit& plugin) {
         plugin.entry(DT_VERSYM).d_tag = DT_VERDEF;
         plugin.remove(DT_VERNEED);
     },
     kVersionPair},
    {"InitArrayOutsideTheImage", [](ElfPluginEdit& plugin) { plugin.entry(DT_INIT_ARRAY).d_un.d_ptr = kUnmapped; },
     "Tabelle DT_INIT_ARRAY liegt nicht in einem ladbaren Segment"},
    {"InitFunctionInData",
     [](ElfPluginEdit& plugin) { plugin.entry(DT_INIT).d_un.d_ptr = plugin.segment(PT_DYNAMIC).p_vaddr; },
     "DT_INIT zeigt nicht auf ausfuehrbaren Code"},
    {"FiniFunctionOutsideTheImage", [](ElfPluginEdit& plugin) { plugin.entry(DT_FINI).d_un.d_ptr = kUnmapped; },
     "DT_FINI zeigt nicht auf ausfuehrbaren Code"},
    {"NeededNameBeyondTheStrings",
     [](ElfPluginEdit& plugin) { plugin.entry(DT_NEEDED).d_un.d_val = plugin.entry(DT_STRSZ).d_un.d_val; },
     "Der Eintrag DT_NEEDED verweist hinter das Ende der Zeichenkettentabelle"},
    // A common-data plugin with this entry stays loaded and kills the process
    // when the loader next looks through its list of libraries.
    {"SonameBeyondTheStrings",
     [](ElfPluginEdit& plugin) {
         Elf64_Dyn& runpath = plugin.entry(DT_RUNPATH);
         runpath.d_tag = DT_SONAME;
         runpath.d_un.d_val = plugin.entry(DT_STRSZ).d_un.d_val + 0x1000;
     },
     "Der Eintrag DT_SONAME verweist hinter das Ende der Zeichenkettentabelle"},
    {"StringTableWithoutFinalNul", [](ElfPluginEdit& plugin) { plugin.entry(DT_STRSZ).d_un.d_val -= 1; },
     "Die Zeichenkettentabelle endet nicht mit einem Nullzeichen"},
    {"FilterLibrary", [](ElfPluginEdit& plugin) { plugin.entry(DT_NEEDED).d_tag = DT_FILTER; },
     "Filterbibliotheken (DT_FILTER, DT_AUXILIARY) werden nicht geladen"},
    {"AuxiliaryFilterLibrary", [](ElfPluginEdit& plugin) { plugin.entry(DT_NEEDED).d_tag = DT_AUXILIARY; },
     "Filterbibliotheken (DT_FILTER, DT_AUXILIARY) werden nicht geladen"},
};

// Has no members of its own; it ties the test below to rows of type Crafted.
class CraftedLibrary : public ::testing::TestWithParam<Crafted> {};

// Names each test after its row, as in
// Rules/CraftedLibrary.IsRefusedWithItsReasonBeforeTheLoaderSeesIt/NoHashTable, so that one rule
// can be run alone.
INSTANTIATE_TEST_SUITE_P(Rules, CraftedLibrary, ::testing::ValuesIn(kCraftedFiles),
                         [](const ::testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

TEST_P(CraftedLibrary, IsRefusedWithItsReasonBeforeTheLoaderSeesIt) {
    navutest::PluginTree tree;
    // The edited bytes become a real file in a tree of the test's own; the built plugin is only
    // read.
    const std::string path = tree.addFile("checkCrafted.dll", navutest::editedPlugin("checkGood", GetParam().edit));
    navu::tools::SharedLib library(path, false);

    EXPECT_FALSE(library.load());
    // Compared whole, so a row refused for a different reason than its own fails too.
    EXPECT_EQ(library.getLastError(), path + ": " + GetParam().reason);
    // A file that is malformed from the start must not be reported as one that changed.
    EXPECT_FALSE(library.isFileChanged());
    EXPECT_FALSE(navutest::isMapped(path));
}

// What the edits leave alone loads, so each row above breaks its rule only.
TEST(CraftedLibraryUnchanged, LoadsAndServes) {
    // The empty edit goes through the same parsing and writing back as the rows above, so this
    // also shows that the editing itself does no damage.
    navutest::PluginTree tree;
    const std::string path =
        tree.addFile("checkCrafted.dll", navutest::editedPlugin("checkGood", [](ElfPluginEdit&) {}));
    navu::tools::SharedLib library(path, false);

    ASSERT_TRUE(library.load()) << library.getLastError();
    // Loading alone would not show that the symbol and hash tables can be used; the lookup needs
    // both.
    EXPECT_NE(library.getSymbol("navu_plugin2_initialize"), nullptr);
}

// Corruption the file check cannot see without reading every table: the
// relocations point far outside the image, and the loader, writing there,
// kills the process. A digest list that names the genuine file refuses it
// before the loader is given it.
TEST(CraftedLibraryWithVerification, ThatKillsTheLoaderIsRefusedBeforeTheLoaderSeesIt) {
    const std::string crafted = navutest::editedPlugin("checkGood", [](ElfPluginEdit& plugin) {
        const Elf64_Addr table = plugin.entry(DT_RELA).d_un.d_ptr;
        const Elf64_Xword size = plugin.entry(DT_RELASZ).d_un.d_val;
        for (const Elf64_Phdr& segment : plugin.segments()) {
            if (segment.p_type == PT_LOAD && table >= segment.p_vaddr &&
                table + size <= segment.p_vaddr + segment.p_filesz) {
                for (Elf64_Xword at = 0; at < size; at += sizeof(Elf64_Rela)) {
                    Elf64_Rela relocation;
                    char* place = &plugin.content()[segment.p_offset + (table - segment.p_vaddr) + at];
                    std::memcpy(&relocation, place, sizeof relocation);
                    relocation.r_offset = Elf64_Addr{1} << 46;
                    std::memcpy(place, &relocation, sizeof relocation);
                }
                return;
            }
        }
        throw std::runtime_error("no relocation table in the file");
    });
    navutest::PluginTree tree;
    const std::string path = tree.addFile("plugins2/checkCrafted.dll", crafted);
    EXPECT_EQ(navu::tools::detail::ElfFileCheck(path).getRefusal(), "");
    EXPECT_DEATH(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL), "");

    std::ifstream genuineList(NAVU_TEST_PLUGIN_DIGESTS);
    std::string line;
    while (std::getline(genuineList, line) && line.substr(66) != "checkGood.dll") {
    }
    tree.addFile("plugins.sha256", line.substr(0, 66) + "checkCrafted.dll\n");
    navu::tools::LibraryVerifier::install(
        std::make_shared<navu::tools::DigestListVerifier>(tree.path("plugins.sha256"), tree.path("plugins2")));
    navu::tools::SharedLib library(path, false);
    EXPECT_FALSE(library.load());
    EXPECT_NE(library.getLastError().find("weicht von der Liste"), std::string::npos) << library.getLastError();
    EXPECT_FALSE(navutest::isMapped(path));
    navu::tools::LibraryVerifier::install(nullptr);
}

// A FIFO, a directory or a device in a library's place: refused without
// waiting for a writer or touching the device.
TEST(NoRegularFile, IsRefusedWithoutBlocking) {
    navutest::PluginTree tree;
    const std::string fifo = tree.path("checkFifo.dll");
    // No process opens the other end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = tree.addDirectory("checkDirectory.dll");

    // The braces need elements of one type, hence the explicit std::string around the literal.
    for (const std::string& path : {fifo, directory, std::string("/dev/null")}) {
        navu::tools::SharedLib library(path, false);
        EXPECT_FALSE(library.load()) << path;
        EXPECT_EQ(library.getLastError(), path + ": Keine regulaere Datei, sie wird nicht geladen");
    }
}

// The directory the loader took the C library from: where the system keeps
// its shared libraries, whatever this machine calls it.
std::string systemLibraryDirectory() {
    // dladdr names the file that contains a given address, here that of strlen. A result of
    // "/usr/lib/x86_64-linux-gnu/libc.so.6" gives "/usr/lib/x86_64-linux-gnu"; if the lookup
    // fails, the empty string is returned and the caller's assertion stops the test.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&::strlen), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    return fs::path(info.dli_fname).parent_path().string();
}

bool isElfOfThisHost(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) {
        return false;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the auxiliary vector hands out an address as a number
    const auto* self = reinterpret_cast<const Elf64_Ehdr*>(::getauxval(AT_SYSINFO_EHDR));
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_type == ET_DYN && (self == nullptr || header.e_machine == self->e_machine);
}

// The host's ELF shared objects among the regular files below `directory`
// whose names hold `nameContains`, found in every subdirectory when `below`.
std::vector<std::string> librariesIn(const std::string& directory, const std::string& nameContains, bool below) {
    std::vector<std::string> libraries;
    const auto take = [&](const fs::directory_entry& entry) {
        std::error_code error;
        const std::string name = entry.path().filename().string();
        if (name.find(nameContains) != std::string::npos && entry.is_regular_file(error) && !entry.is_symlink(error) &&
            isElfOfThisHost(entry.path())) {
            libraries.push_back(entry.path().string());
        }
    };
    std::error_code error;
    if (below) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(directory, fs::directory_options::skip_permission_denied, error)) {
            take(entry);
        }
    } else {
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
            take(entry);
        }
    }
    return libraries;
}

// The plugins linked by each linker stand in for the plugins of the field;
// the system's libraries are all of one linker. The check is run alone
// here: loading every library of the system would run their constructors.
TEST(RealLibraries, PassTheCheck) {
    std::vector<std::string> libraries = librariesIn(NAVU_TEST_PLUGIN_DIR, ".dll", false);
    libraries.push_back(NAVU_TOOLS_LIBRARY);
    libraries.push_back(NAVU_PLUGIN2_LIBRARY);
    const std::size_t builtCount = libraries.size();
    for (const char* linker : {"bfd", "gold", "lld"}) {
        const std::string linked = navutest::builtPlugin(std::string("checkLinkedBy_") + linker);
        EXPECT_NE(std::find(libraries.begin(), libraries.end(), linked), libraries.end()) << linked;
    }
    // Every shared object of the system: its library directory is one of
    // the folders below the one that holds it.
    const std::string systemDirectory = systemLibraryDirectory();
    ASSERT_FALSE(systemDirectory.empty());
    for (const std::string& system : librariesIn(fs::path(systemDirectory).parent_path().string(), ".so", true)) {
        libraries.push_back(system);
    }
    ASSERT_GT(builtCount, 20u);
    ASSERT_GT(libraries.size(), builtCount + 20) << "too few libraries below " << systemDirectory;

    for (const std::string& library : libraries) {
        const navu::tools::detail::ElfFileCheck check(library);
        EXPECT_EQ(check.getRefusal(), "") << library;
        EXPECT_TRUE(check.getIdentity().has_value()) << library;
        EXPECT_TRUE(check.isStillAt(library)) << library;
    }
}

class LinkedBy : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Linkers, LinkedBy, ::testing::Values("bfd", "gold", "lld"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_P(LinkedBy, PluginRegistersAndServes) {
    const std::string plugin = std::string("checkLinkedBy_") + GetParam();
    navutest::PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin(plugin, "plugins2/" + plugin + ".dll");
    navutest::useHomeDir(tree.root());
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();

    ASSERT_TRUE(manager.registerPlugins(""));
    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->getEntries("Land").front(), plugin);
}

#else

// Keeps the case in the Windows results as skipped, with its reason, instead of letting it vanish
// there.
TEST(CraftedLibrary, IsRefusedWithItsReasonBeforeTheLoaderSeesIt) {
    GTEST_SKIP() << "the Windows loader checks the headers of its PE files itself";
}

#endif

}  // namespace
