#pragma once

// Internal to navutools: the loop that feeds a whole file to a hash, the
// same for every platform's hash.

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/ReadOnlyFile.h"

namespace navu::tools::detail {

// Reads `file` from its start in large pieces and hands each to `update`
// (which returns false when the hash failed). False with the reason in `error`.
template <class Update>
bool feedWholeFile(const ReadOnlyFile& file, const Update& update, std::string& error) {
    // Large enough that the system calls cost little beside the hashing;
    // left uninitialised, so that a small file touches only the pages it fills.
    constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBufferSize]);
    for (std::uint64_t offset = 0;;) {
        const std::int64_t count = file.read(offset, buffer.get(), kBufferSize, error);
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (!update(buffer.get(), static_cast<std::size_t>(count))) {
            error = "Die Pruefsumme kann nicht berechnet werden";
            return false;
        }
        offset += static_cast<std::uint64_t>(count);
    }
}

}  // namespace navu::tools::detail
