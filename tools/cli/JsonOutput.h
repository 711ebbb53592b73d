#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace navu::cli {

// The version of the JSON documents the tool writes; docs/json.md describes it.
inline constexpr int kJsonFormat = 1;

// A document of `command` with its two leading fields: "format" and "command".
nlohmann::ordered_json jsonDocument(const std::string& command);

// Writes `document` indented, one value per line. Texts that are not UTF-8
// (plugins may write other encodings) are written with replacement characters.
void printJson(std::ostream& out, const nlohmann::ordered_json& document);

}  // namespace navu::cli
