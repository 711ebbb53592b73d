#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    // on every call returns DATASTRING_END.
    DataStringToken nextToken();
    // The value read last; meaningful after DATASTRING_VALUE.
    std::string getToken() const;

private:
    const std::string& source;
    std::string token;
    std::size_t position;
    // Level of the separator read last, -1 before the first.
    std::int32_t level;
};

}  // namespace navu::navuutil::common
