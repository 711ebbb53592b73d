#pragma once

#include <string>
#include <vector>

namespace navu::cli {

// The names a library file exports, read from the file itself: the defined,
// visible symbols of an ELF file's dynamic symbol table, or the names of a
// PE file's export directory. Empty for a file of neither format or one that
// cannot be read; nothing is loaded.
std::vector<std::string> exportedSymbols(const std::string& path);

// The names a library file takes from other libraries, read the same way:
// the undefined symbols of an ELF file's dynamic symbol table, or the names
// a PE file's import directory lists (imports by ordinal have none).
std::vector<std::string> importedSymbols(const std::string& path);

}  // namespace navu::cli
