#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <elf.h>
#endif

namespace navutest {

// The bytes of the built test plugin `fileStem`.
std::string builtPluginBytes(const std::string& fileStem);

// The first `length` bytes of the built test plugin `fileStem`: a library
// whose headers are intact but whose segments (PE: sections) end early, as
// an interrupted copy leaves it.
std::string truncatedPlugin(const std::string& fileStem, std::size_t length);

#ifndef _WIN32
// Where the loadable segments of the built ELF test plugin `fileStem` end in
// its file: the largest offset plus file size of its PT_LOAD program headers.
// Whatever follows (section headers, debug information) the loader never reads.
std::size_t loadableEnd(const std::string& fileStem);

// The program headers and dynamic entries of a built 64-bit ELF test plugin,
// to be changed by a test and written back into the file's bytes.
class ElfPluginEdit {
public:
    explicit ElfPluginEdit(const std::string& fileStem);

    // The `occurrence`th program header of `type`; throws when there is none.
    Elf64_Phdr& segment(std::uint32_t type, unsigned occurrence = 0);
    std::vector<Elf64_Phdr>& segments() { return programHeaders; }
    // The first dynamic entry with `tag`; throws when there is none.
    Elf64_Dyn& entry(std::int64_t tag);
    std::vector<Elf64_Dyn>& entries() { return dynamicEntries; }
    // Removes the first dynamic entry with `tag`; the entries behind it move up.
    void remove(std::int64_t tag);
    // The whole file; written over by `bytes()` where headers and entries lie.
    std::string& content() { return fileBytes; }
    // The file with the headers and entries as changed.
    std::string bytes() const;

private:
    std::string fileStem;
    std::string fileBytes;
    Elf64_Ehdr header{};
    std::vector<Elf64_Phdr> programHeaders;
    std::uint64_t dynamicOffset = 0;
    std::vector<Elf64_Dyn> dynamicEntries;
};

// The built test plugin `fileStem` as `edit` changes it.
std::string editedPlugin(const std::string& fileStem, const std::function<void(ElfPluginEdit&)>& edit);
#endif

// The built test plugin `fileStem` with the machine field of its ELF header
// (PE: file header) naming another architecture: AArch64, or x86-64 on an
// AArch64 host; ARM64 for a DLL.
std::string pluginForAnotherArchitecture(const std::string& fileStem);

}  // namespace navutest
