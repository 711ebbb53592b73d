#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/DataStringSeparators.h"

namespace navu::navuutil::common {

// The kinds of token DataStringReader::nextToken returns: a separator of
// level 0 to 3, a value, or the end of the text.
enum DataStringToken : int {
    DATASTRING_SEPARATOR_LEVEL_0 = 0,
    DATASTRING_SEPARATOR_LEVEL_1 = 1,
    DATASTRING_SEPARATOR_LEVEL_2 = 2,
    DATASTRING_SEPARATOR_LEVEL_3 = 3,
    DATASTRING_VALUE = 4,
    DATASTRING_END = 5
};

// Cuts a data string into separators and values. A separator byte counts only
// when its level is at most one away from the level of the separator read
// last (before the first one, only FS counts); any other byte is text. The
// reader never fails. The source text must outlive the reader.
class DataStringReader {
public:
    explicit DataStringReader(const std::string& source);
    // A temporary would be gone before the first token is read.
    explicit DataStringReader(std::string&&) = delete;

    // The next token. A value that ends the text is delivered once; from then
    // on every call returns DATASTRING_END. Inline, so that a loop over the
    // tokens compiles into one scan of the text.
    DataStringToken nextToken();
    // The value read last; meaningful after DATASTRING_VALUE.
    std::string getToken() const;
    // The value read last, moved out: the reader's own copy is left empty.
    std::string takeToken();

private:
    const std::string& source;
    std::string token;
    std::size_t position;
    // Level of the separator read last, -1 before the first.
    std::int32_t level;
};

inline DataStringToken DataStringReader::nextToken() {
    const std::size_t size = source.size();
    if (position >= size) {
        return DATASTRING_END;
    }
    // The separators that count form one contiguous byte range: the levels
    // next to the current one, clipped to 0..3.
    const std::int32_t lowestLevel = level > 0 ? level - 1 : 0;
    constexpr std::int32_t kDeepestLevel = static_cast<std::int32_t>(kDeepestDataStringLevel);
    const std::int32_t highestLevel = level < kDeepestLevel ? level + 1 : kDeepestLevel;
    const unsigned char lowestByte = static_cast<unsigned char>(kDataStringSeparators[lowestLevel]);
    const unsigned char highestByte = static_cast<unsigned char>(kDataStringSeparators[highestLevel]);
    const unsigned int span = static_cast<unsigned int>(highestByte - lowestByte);
    // One unsigned comparison tests both ends of the range.
    const auto isSeparator = [lowestByte, span](char character) {
        return static_cast<unsigned int>(static_cast<unsigned char>(character) - lowestByte) <= span;
    };

    const char* const text = source.data();
    if (isSeparator(text[position])) {
        level = static_cast<unsigned char>(text[position]) - static_cast<unsigned char>(kDataStringSeparators[0]);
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

}  // namespace navu::navuutil::common
