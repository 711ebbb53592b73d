/*
 * Reads a library file into memory in chunks and has its symbols parsed from those bytes, without
 * loading the library. A file that cannot be opened or read, or is too large, gives an empty
 * result.
 */
#include "toolkit/LibrarySymbols.h"

#include <vector>

#include "toolkit/ReadOnlyFile.h"
#include "toolkit/detail/PeReader.h"

namespace navu::tools {

namespace {

// Larger files are no plugin libraries; they are not read.
constexpr std::size_t kLargestRead = std::size_t{256} * 1024 * 1024;

}  // namespace

LibrarySymbols LibrarySymbols::read(const std::string& path) {
    const ReadOnlyFile file(path);
    if (!file.isOpen()) {
        return {};
    }
    std::vector<unsigned char> data;
    std::string error;
    unsigned char buffer[65536];
    for (;;) {
        const std::int64_t count = file.read(data.size(), buffer, sizeof buffer, error);
        // Tested before the chunk is stored; a file of exactly 256 MiB still passes.
        if (count < 0 || data.size() + static_cast<std::size_t>(count) > kLargestRead) {
            return {};
        }
        if (count == 0) {
            break;
        }
        data.insert(data.end(), buffer, buffer + count);
    }
    return detail::readPeSymbols(data.data(), data.size());
}

}  // namespace navu::tools
