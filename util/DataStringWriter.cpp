#include "util/DataStringWriter.h"

#include <algorithm>
#include <stdexcept>

#include "util/DataStringSeparators.h"

namespace navu::navuutil::common {

namespace {

const char* const kTooManyLevels = "Falschbedienung. Zu viele Hierarchie-Ebenen.";
const char* const kNoRegionStarted = "Falschbedienung. Vor Ende kein Bereich gestartet.";

}  // namespace

DataStringWriter::DataStringWriter() : depth(0), openingPending(true) {}

void DataStringWriter::reserveFor(std::size_t count) {
    const std::size_t needed = dataString.size() + count;
    if (needed > dataString.capacity()) {
        // Grow geometrically ourselves: an exact reserve on every call would
        // copy the whole text each time.
        dataString.reserve(std::max(needed, 2 * dataString.capacity()));
    }
}

void DataStringWriter::addValue(const std::string& value) {
    const char separator = kDataStringSeparators[depth];
    reserveFor(value.size() + 2);
    if (openingPending) {
        dataString += separator;
        openingPending = false;
    }
    dataString += value;
    dataString += separator;
}

void DataStringWriter::startRegion() {
    if (depth >= kDeepestDataStringLevel) {
        throw std::runtime_error(kTooManyLevels);
    }
    // The first region of a new writer writes the level-0 opening; the
    // opening of its own list follows with its first value.
    dataString += kDataStringSeparators[openingPending ? depth : depth + 1];
    ++depth;
}

void DataStringWriter::endRegion() {
    if (depth == 0) {
        throw std::runtime_error(kNoRegionStarted);
    }
    dataString += kDataStringSeparators[depth - 1];
    --depth;
    openingPending = false;
}

void DataStringWriter::addKeyValue(const std::string& key, const std::string& value) {
    if (depth >= kDeepestDataStringLevel) {
        throw std::runtime_error(kTooManyLevels);
    }
    const char outer = kDataStringSeparators[depth];
    const char inner = kDataStringSeparators[depth + 1];
    reserveFor(key.size() + value.size() + 5);
    if (openingPending) {
        dataString += outer;
        openingPending = false;
    }
    dataString += inner;
    dataString += key;
    dataString += inner;
    dataString += value;
    dataString += inner;
    dataString += outer;
}

std::string DataStringWriter::getDataString() const {
    return dataString;
}

}  // namespace navu::navuutil::common
