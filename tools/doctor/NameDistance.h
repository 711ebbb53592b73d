#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace navu::cli {

// The number of single-byte insertions, deletions and substitutions that
// turn `from` into `to` (Levenshtein distance).
std::size_t editDistance(const std::string& from, const std::string& to);

// Of `candidates`, the one `name` was most likely meant to be: one equal
// apart from letter case, else the nearest in lower case within
// `maxDistance` edits; empty when none is, or when `name` is among them.
std::string closestName(const std::string& name, const std::vector<std::string>& candidates, std::size_t maxDistance);

}  // namespace navu::cli
