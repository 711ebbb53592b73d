/*
 * Builds the opening fields of the tool's JSON documents and writes finished documents as text.
 */
#include "tools/cli/JsonOutput.h"

namespace navu::cli {

nlohmann::ordered_json jsonDocument(const std::string& command) {
    return {{"format", kJsonFormat}, {"command", command}};
}

void printJson(std::ostream& out, const nlohmann::ordered_json& document) {
    // With the default handler, dump would throw on invalid UTF-8.
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace navu::cli
