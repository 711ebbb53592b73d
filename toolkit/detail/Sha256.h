#pragma once

// Internal to navutools: SHA-256 from the platform's own cryptography
// (libcrypto on POSIX systems, CNG on Windows), for the digest list.

#include <array>
#include <cstdint>
#include <string>

#include "toolkit/ReadOnlyFile.h"

namespace navu::tools::detail {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of the whole of `file`, read from its start; false with the
// reason in `error` when the file cannot be read or the system cannot hash.
bool sha256OfFile(const ReadOnlyFile& file, Sha256Digest& digest, std::string& error);

}  // namespace navu::tools::detail
