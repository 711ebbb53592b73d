#pragma once

#include <cstddef>
#include <string>

namespace navutest {

// The bytes of the built test plugin `fileStem`.
std::string builtPluginBytes(const std::string& fileStem);

// The first `length` bytes of the built test plugin `fileStem`: a library
// whose headers are intact but whose segments (PE: sections) end early, as
// an interrupted copy leaves it.
std::string truncatedPlugin(const std::string& fileStem, std::size_t length);

#ifndef _WIN32
// Where the loadable segments of the built ELF test plugin `fileStem` end in
// its file: the largest offset plus file size of its PT_LOAD program headers.
// Whatever follows (section headers, debug information) the loader never reads.
std::size_t loadableEnd(const std::string& fileStem);
#endif

// The built test plugin `fileStem` with the machine field of its ELF header
// (PE: file header) naming another architecture: AArch64, or x86-64 on an
// AArch64 host; ARM64 for a DLL.
std::string pluginForAnotherArchitecture(const std::string& fileStem);

}  // namespace navutest
