// Any bytes through DataStringReader and parseDataString. The reader loses and
// invents nothing: its separators and values, put back together in order,
// are the input. The parser's entries, written out again, parse back to the
// same entries wherever keys and values can be written at all (no separator
// bytes inside, no empty value).

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzProperty.h"
#include "util/DataStringParser.h"
#include "util/DataStringReader.h"
#include "util/DataStringWriter.h"

using namespace navu::navuutil::common;
using navufuzz::require;

namespace {

void checkReader(const std::string& input) {
    static const char kSeparators[] = {'\x1c', '\x1d', '\x1e', '\x1f'};
    DataStringReader reader(input);
    std::string rebuilt;
    std::size_t tokens = 0;
    for (DataStringToken token = reader.nextToken(); token != DATASTRING_END; token = reader.nextToken()) {
        require(++tokens <= input.size(), "more tokens than bytes");
        if (token == DATASTRING_VALUE) {
            const std::string value = reader.getToken();
            require(!value.empty(), "an empty value token");
            rebuilt += value;
        } else {
            require(token >= DATASTRING_SEPARATOR_LEVEL_0 && token <= DATASTRING_SEPARATOR_LEVEL_3, "token kind");
            rebuilt += kSeparators[token];
        }
    }
    require(rebuilt == input, "separators and values put together give the input");
    require(reader.nextToken() == DATASTRING_END, "the end stays the end");
}

void checkParserRewrite(const std::string& input) {
    const DataStringMap parsed = parseDataString(input);
    DataStringWriter writer;
    for (const auto& [key, values] : parsed) {
        if (navufuzz::holdsSeparator(key) || values.empty()) {
            return;
        }
        writer.startRegion();
        writer.addValue(key);
        writer.startRegion();
        for (const std::string& value : values) {
            if (value.empty() || navufuzz::holdsSeparator(value)) {
                return;
            }
            writer.addValue(value);
        }
        writer.endRegion();
        writer.endRegion();
    }
    require(parseDataString(writer.getDataString()) == parsed, "parsed entries written again parse back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkReader(input);
    checkParserRewrite(input);
    return 0;
}
