/*
 * Reads symbol names from a regular file through a single descriptor, without loading the library.
 */
#include "toolkit/LibrarySymbols.h"

#include <sys/stat.h>

#include "toolkit/ReadOnlyFile.h"
#include "toolkit/detail/ElfReader.h"

namespace navu::tools {

LibrarySymbols LibrarySymbols::read(const std::string& path) {
    const ReadOnlyFile file(path);
    struct stat status {};
    if (!file.isOpen() || ::fstat(static_cast<int>(file.nativeHandle()), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    // The reader borrows the descriptor, so `file` must stay open until dynamicSymbols returns.
    return detail::ElfReader(static_cast<int>(file.nativeHandle()), static_cast<std::uint64_t>(status.st_size))
        .dynamicSymbols();
}

}  // namespace navu::tools
