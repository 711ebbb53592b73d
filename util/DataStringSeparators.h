#pragma once

namespace navu::navuutil::common {

// The bytes that delimit the lists of a data string, indexed by level: FS,
// GS, RS and US. Writer and reader share them.
inline constexpr char dataStringSeparators[] = {'\x1c', '\x1d', '\x1e', '\x1f'};

// The deepest level a data string has; at most this many regions are open.
inline constexpr unsigned int deepestDataStringLevel = 3;

}  // namespace navu::navuutil::common
