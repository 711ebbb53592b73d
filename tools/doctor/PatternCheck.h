#pragma once

#include <optional>
#include <string>

namespace navu::cli {

// A key on which the library's bounded competence check of `pattern` gives
// up (catastrophic backtracking): the pattern's literal beginning, a long run
// of one character it accepts, then one it does not. The library answers
// "not competent" for such a key and disables the description from then on.
// None when every crafted key is checked within the bounds, or the pattern
// does not compile.
std::optional<std::string> keyThatExhaustsTheCheck(const std::string& pattern);

}  // namespace navu::cli
