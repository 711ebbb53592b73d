#pragma once

// Internal to navutools.

#include <string>

namespace navu::tools::detail {

// Why the ELF file at `path` must not be handed to the dynamic loader: a
// loadable segment that reaches past the end of the file. The loader would
// map the missing part and die of SIGBUS when it touches it, taking the
// process with it. Empty when no such segment is found, which includes files
// that are not ELF files of this host's byte order or cannot be read: the
// loader reports those itself.
std::string findTruncatedElfSegment(const std::string& path);

}  // namespace navu::tools::detail
