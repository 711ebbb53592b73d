/*
 * Starts the scan state that nextToken advances, and hands out the value it read by copy or move.
 */
#include "util/DataStringReader.h"

#include <utility>

namespace navu::navuutil::common {

DataStringReader::DataStringReader(const std::string& source) : source(source), position(0), level(-1) {}

std::string DataStringReader::getToken() const {
    return token;
}

std::string DataStringReader::takeToken() {
    return std::move(token);
}

}  // namespace navu::navuutil::common
