#pragma once

#include <string>

namespace navu::cli {

// `text` for a terminal line: each control byte (below 0x20, and 0x7F) as
// "\xHH", every other byte unchanged.
std::string escapeControlBytes(const std::string& text);

}  // namespace navu::cli
