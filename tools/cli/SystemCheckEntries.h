#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/DataStringParser.h"

namespace navu::cli {

// The entries of a service's system check information as the tool reports
// them: in key order, without the entries of an empty key.
navu::navuutil::common::DataStringMap systemCheckEntries(const std::string& systemCheckInfo);

// Those entries as a JSON object, each key with its list of values.
nlohmann::ordered_json systemCheckJson(const std::string& systemCheckInfo);

// The values of one entry as a text shows them: joined by ",".
std::string joinedValues(const std::vector<std::string>& values);

}  // namespace navu::cli
