/*
 * Parses system check information into entries and renders them for the text and JSON reports,
 * with both forms going through the same filter.
 */
#include "tools/cli/SystemCheckEntries.h"

namespace navu::cli {

navu::navuutil::common::DataStringMap systemCheckEntries(const std::string& systemCheckInfo) {
    navu::navuutil::common::DataStringMap entries = navu::navuutil::common::parseDataString(systemCheckInfo);
    entries.erase(std::string());
    return entries;
}

nlohmann::ordered_json systemCheckJson(const std::string& systemCheckInfo) {
    // An explicit object makes information without entries come out as {} and not as null.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, values] : systemCheckEntries(systemCheckInfo)) {
        object[key] = values;
    }
    return object;
}

// The values "1" and "2" give "1,2"; an empty list gives "".
std::string joinedValues(const std::vector<std::string>& values) {
    std::string joined;
    for (const std::string& value : values) {
        joined += (joined.empty() ? "" : ",") + value;
    }
    return joined;
}

}  // namespace navu::cli
