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
    const unsigned int span = static_cast<unsigned int>(highestByte - lowestByte);
    // One unsigned comparison tests both ends of the range.
    const auto isSeparator = [lowestByte, span](char character) {
        return static_cast<unsigned int>(static_cast<unsigned char>(character) - lowestByte) <= span;
    };

    const char* const text = source.data();
    if (isSeparator(text[position])) {
        level = static_cast<unsigned char>(text[position]) - static_cast<unsigned char>(dataStringSeparators[0]);
        ++position;
        token.clear();
        return static_cast<DataStringToken>(level);
    }
    // A local end index lets the scan stay in a register.
    const std::size_t begin = position;
    std::size_t end = begin + 1;
    while (end < size && !isSeparator(text[end])) {
        ++end;
    }
    position = end;
    token.assign(text + begin, end - begin);
    return DATASTRING_VALUE;
}

std::string DataStringReader::getToken() const {
    return token;
}

}  // namespace navu::navuutil::common
