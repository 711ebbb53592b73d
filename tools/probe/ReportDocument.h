#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace navu::cli {

// The deepest nesting of arrays and objects a probe's report may have.
inline constexpr std::size_t kDeepestReportNesting = 64;

// The CBOR document of a probe's report. Plugin code can write into the
// channel the report travels in, so the report is read with bounds: throws
// std::runtime_error for one nested deeper than kDeepestReportNesting, and
// for one that is not CBOR, without ever recursing deeper than that.
nlohmann::json reportDocument(const std::vector<std::uint8_t>& report);

// Why `report` is no CBOR document within those bounds, as a clause ("it is
// nested deeper than 64 levels"); none when it is one.
std::optional<std::string> reportFault(const std::vector<std::uint8_t>& report);

}  // namespace navu::cli
