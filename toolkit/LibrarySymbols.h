#pragma once

#include <string>
#include <vector>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// The names a library file exports and those it takes from other libraries,
// read from the file without loading it, in the platform's library format:
// an ELF file's dynamic symbol table on POSIX systems, a PE file's export
// and import directories on Windows. Every offset and size the file gives is
// checked against the file, so that a plugin file cut short or crafted reads
// as having fewer names, never as more than it holds.
struct LibrarySymbols {
    // Defined and visible to other modules.
    std::vector<std::string> exported;
    // Undefined and bound at load time; a PE import by ordinal has no name.
    std::vector<std::string> imported;

    // Empty lists for a file that cannot be read or is of another format.
    NAVU_TOOLS_API static LibrarySymbols read(const std::string& path);
};

}  // namespace navu::tools
