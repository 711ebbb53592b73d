#include "util/DataStringParser.h"

#include <utility>

#include "util/DataStringReader.h"

namespace navu::navuutil::common {

namespace {

enum class ParseState {
    BeforeList,     // waiting for the level-0 opening
    BetweenEntries, // waiting for the region that opens an entry
    InKey,          // the entry's first value is its key
    InValues        // every further value belongs to the entry
};

}  // namespace

DataStringMap parseDataString(const std::string& text) {
    DataStringMap entries;
    DataStringReader reader(text);
    ParseState state = ParseState::BeforeList;
    std::string key;
    std::vector<std::string> values;
    for (DataStringToken token = reader.nextToken(); token != DATASTRING_END; token = reader.nextToken()) {
        switch (state) {
        case ParseState::BeforeList:
            if (token == DATASTRING_SEPARATOR_LEVEL_0) {
                state = ParseState::BetweenEntries;
            }
            break;
        case ParseState::BetweenEntries:
            if (token == DATASTRING_SEPARATOR_LEVEL_1) {
                state = ParseState::InKey;
            }
            break;
        case ParseState::InKey:
            if (token == DATASTRING_VALUE) {
                key = reader.getToken();
            } else if (token == DATASTRING_SEPARATOR_LEVEL_1) {
                state = ParseState::InValues;
            }
            break;
        case ParseState::InValues:
            if (token == DATASTRING_VALUE) {
                values.push_back(reader.getToken());
            } else if (token == DATASTRING_SEPARATOR_LEVEL_0) {
                entries.insert_or_assign(std::move(key), std::move(values));
                key.clear();
                values.clear();
                state = ParseState::BetweenEntries;
            }
            break;
        }
    }
    return entries;
}

}  // namespace navu::navuutil::common
