// Any file read as a library file: the ELF check and the bounded ELF reader
// it shares with the symbol listing (on the file as a descriptor holds it),
// and the PE reader (on its bytes). Nothing is read outside the file
// (the sanitizers see to that), and every name read is a NUL-free text of
// the file, so no longer than the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzProperty.h"
#include "toolkit/detail/ElfFileCheck.h"
#include "toolkit/detail/ElfReader.h"
#include "toolkit/detail/PeReader.h"

using navufuzz::require;

namespace {

void requireTextsOfTheFile(const navu::tools::LibrarySymbols& symbols, std::size_t size) {
    for (const auto* names : {&symbols.exported, &symbols.imported}) {
        for (const std::string& name : *names) {
            require(!name.empty() && name.size() < size, "a name is a text of the file");
            require(name.find('\0') == std::string::npos, "a name holds no NUL");
        }
    }
}

// The input as a file: a memory file, named through /proc for the check.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : descriptor(::memfd_create("library", MFD_CLOEXEC)) {
        require(descriptor >= 0, "a memory file opens");
        require(::write(descriptor, data, size) == static_cast<ssize_t>(size), "the input is written");
    }
    ~MemoryFile() { ::close(descriptor); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int get() const { return descriptor; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor); }

private:
    int descriptor;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);

    const navu::tools::detail::ElfReader reader(file.get(), size);
    requireTextsOfTheFile(reader.dynamicSymbols(), size);
    static_cast<void>(navu::tools::detail::ElfFileCheck(file.path()).getRefusal());

    requireTextsOfTheFile(navu::tools::detail::readPeSymbols(data, size), size);
    return 0;
}
