#pragma once

#include <string>
#include <vector>

namespace navu::cli {

// The names a library file exports, read from the file itself: the defined,
// visible symbols of an ELF file's dynamic symbol table, or the names of a
// PE file's export directory. Empty for a file of neither format or one that
// cannot be read; nothing is loaded.
std::vector<std::string> exportedSymbols(const std::string& path);

}  // namespace navu::cli
