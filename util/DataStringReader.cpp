#include "util/DataStringReader.h"

#include "util/DataStringSeparators.h"

namespace navu::navuutil::common {

namespace {

constexpr std::int32_t kDeepestLevel = static_cast<std::int32_t>(deepestDataStringLevel);

}  // namespace

DataStringReader::DataStringReader(const std::string& source) : source(source), position(0), level(-1) {}

DataStringToken DataStringReader::nextToken() {
    const std::size_t size = source.size();
    if (position >= size) {
        return DATASTRING_END;
    }
    // The separators that count form one contiguous byte range: the levels
    // next to the current one, clipped to 0..3.
    const std::int32_t lowestLevel = level > 0 ? level - 1 : 0;
    const std::int32_t highestLevel = level < kDeepestLevel ? level + 1 : kDeepestLevel;
    const unsigned char lowestByte = static_cast<unsigned char>(dataStringSeparators[lowestLevel]);
    const unsigned char highestByte = static_cast<unsigned char>(dataStringSeparators[highestLevel]);
    const auto isSeparator = [lowestByte, highestByte](char character) {
        const auto byte = static_cast<unsigned char>(character);
        return byte >= lowestByte && byte <= highestByte;
    };

    const char* const text = source.data();
    if (isSeparator(text[position])) {
        level = static_cast<unsigned char>(text[position]) - static_cast<unsigned char>(dataStringSeparators[0]);
        ++position;
        token.clear();
        return static_cast<DataStringToken>(level);
    }
    const std::size_t begin = position;
    do {
        ++position;
    } while (position < size && !isSeparator(text[position]));
    token.assign(text + begin, position - begin);
    return DATASTRING_VALUE;
}

std::string DataStringReader::getToken() const {
    return token;
}

}  // namespace navu::navuutil::common
