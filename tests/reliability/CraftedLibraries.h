#pragma once

#include <cstddef>
#include <string>

namespace navutest {

// The bytes of the built test plugin `fileStem`.
std::string builtPluginBytes(const std::string& fileStem);

// The first `length` bytes of the built test plugin `fileStem`: an ELF file
// whose headers are intact but whose segments end early, as an interrupted
// copy leaves it.
std::string truncatedPlugin(const std::string& fileStem, std::size_t length);

// Where the loadable segments of the built test plugin `fileStem` end in its
// file: the largest offset plus file size of its PT_LOAD program headers.
// Whatever follows (section headers, debug information) the loader never reads.
std::size_t loadableEnd(const std::string& fileStem);

// The built test plugin `fileStem` with the machine field of its ELF header
// naming another architecture (AArch64, or x86-64 on an AArch64 host).
std::string pluginForAnotherArchitecture(const std::string& fileStem);

}  // namespace navutest
