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

// The fewest characters a key `pattern` accepts must have, as far as they
// can be read off the pattern (a group referred back to, or a pattern in
// free-spacing mode, counts as none): never more than the true least length.
std::size_t shortestAcceptedKey(const std::string& pattern);

// Whether `pattern` compiles but accepts only keys longer than the library
// takes as service keys: its service is never made.
bool acceptsOnlyRefusedKeys(const std::string& pattern);

}  // namespace navu::cli
