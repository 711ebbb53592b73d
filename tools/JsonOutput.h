#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

namespace navu::tool {

// Writes `document` indented, one value per line. Texts that are not UTF-8
// (plugins may write other encodings) are written with replacement characters.
inline void printJson(std::ostream& out, const nlohmann::ordered_json& document) {
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace navu::tool
