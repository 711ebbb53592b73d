#pragma once

#include <cstddef>

#include "toolkit/LibrarySymbols.h"

namespace navu::tools::detail {

// The names of a PE file's export directory and those its import directory
// lists, read from the `size` bytes of the file at `data`. Every address the
// file gives is looked up in its section table and checked against `size`:
// a file cut short or crafted reads as having fewer names. Empty for a file
// that is no PE file.
LibrarySymbols readPeSymbols(const unsigned char* data, std::size_t size);

}  // namespace navu::tools::detail
