#include "util/DataStringParser.h"

#include <utility>

#include "util/DataStringReader.h"

namespace navu::navuutil::common {

namespace {

enum class ParseState {
    beforeList,      // waiting for the level-0 opening
    betweenEntries,  // waiting for the region that opens an entry
    inKey,           // the entry's first value is its key
    inValues         // every further value belongs to the entry
};

}  // namespace

DataStringMap parseDataString(const std::string& text) {
    DataStringMap entries;
    DataStringReader reader(text);
    ParseState state = ParseState::beforeList;
    std::string key;
    std::vector<std::string> values;
    for (DataStringToken token = reader.nextToken(); token != DATASTRING_END; token = reader.nextToken()) {
        switch (state) {
            case ParseState::beforeList:
                if (token == DATASTRING_SEPARATOR_LEVEL_0) {
                    state = ParseState::betweenEntries;
                }
                break;
            case ParseState::betweenEntries:
                if (token == DATASTRING_SEPARATOR_LEVEL_1) {
                    state = ParseState::inKey;
                }
                break;
            case ParseState::inKey:
                if (token == DATASTRING_VALUE) {
                    key = reader.takeToken();
                } else if (token == DATASTRING_SEPARATOR_LEVEL_1) {
                    state = ParseState::inValues;
                }
                break;
            case ParseState::inValues:
                if (token == DATASTRING_VALUE) {
                    values.push_back(reader.takeToken());
                } else if (token == DATASTRING_SEPARATOR_LEVEL_0) {
                    // A key met again takes the later list.
                    entries.insert_or_assign(std::move(key), std::move(values));
                    values.clear();
                    key.clear();
                    state = ParseState::betweenEntries;
                }
                break;
        }
    }
    return entries;
}

}  // namespace navu::navuutil::common
