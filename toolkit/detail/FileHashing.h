#pragma once

// Internal to navutools: the loop that feeds a whole file to a hash, the
// same for every platform's hash.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/ReadOnlyFile.h"

namespace navu::tools::detail {

// Reads `file` from its start in large pieces and hands each to `update`
// (which returns false when the hash failed). False with the reason in `error`.
template <class Update>
bool feedWholeFile(const ReadOnlyFile& file, const Update& update, std::string& error) {
    // Large enough that the system calls cost little beside the hashing.
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    for (std::uint64_t offset = 0;;) {
        const std::int64_t count = file.read(offset, buffer.data(), buffer.size(), error);
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (!update(buffer.data(), static_cast<std::size_t>(count))) {
            error = "Die Pruefsumme kann nicht berechnet werden";
            return false;
        }
        offset += static_cast<std::uint64_t>(count);
    }
}

}  // namespace navu::tools::detail
