#include "plugin2/InventoryEntry.h"

#include <utility>

#include "util/DataStringReader.h"

namespace navu::plugin2 {

namespace {

using navu::navuutil::common::DataStringReader;
using navu::navuutil::common::DataStringToken;

std::vector<std::string> splitValues(const std::string& joined) {
    std::vector<std::string> values;
    std::string::size_type begin = 0;
    for (std::string::size_type comma = joined.find(','); comma != std::string::npos; comma = joined.find(',', begin)) {
        values.push_back(joined.substr(begin, comma - begin));
        begin = comma + 1;
    }
    values.push_back(joined.substr(begin));
    return values;
}

// Collects the pairs of one service's region: each pair is a level-2 list
// of a key and a value, closed by the level-1 separator that follows it.
class ServiceRegion {
public:
    void clear() {
        pairs.clear();
        fields.clear();
    }
    void separator(DataStringToken token) {
        if (token == navu::navuutil::common::DATASTRING_SEPARATOR_LEVEL_2) {
            fields.emplace_back();
        } else if (token == navu::navuutil::common::DATASTRING_SEPARATOR_LEVEL_1 && !fields.empty()) {
            // The separator that closes the pair opened a field of its own.
            fields.pop_back();
            if (!fields.empty()) {
                pairs.emplace_back(std::move(fields[0]), fields.size() > 1 ? std::move(fields[1]) : std::string());
            }
            fields.clear();
        }
    }
    void value(std::string text) {
        if (!fields.empty()) {
            fields.back() = std::move(text);
        }
    }
    // The service the pairs describe; false when they describe none.
    bool toEntry(InventoryEntry& entry) {
        if (pairs.empty() || pairs[0].first != "Servicetyp") {
            return false;
        }
        entry.serviceType = std::move(pairs[0].second);
        std::size_t next = 1;
        if (pairs.size() > 1 && pairs[1].first == "Datenartversion") {
            entry.pattern = std::move(pairs[1].second);
            next = 2;
        }
        for (; next < pairs.size(); ++next) {
            entry.systemCheckInfo[pairs[next].first] = splitValues(pairs[next].second);
        }
        return true;
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> fields;
};

}  // namespace

std::vector<InventoryEntry> readInventory(const std::string& inventory) {
    using namespace navu::navuutil::common;
    std::vector<InventoryEntry> entries;
    DataStringReader reader(inventory);
    std::string pluginFile;
    ServiceRegion region;
    bool inRegion = false;
    for (DataStringToken token = reader.nextToken(); token != DATASTRING_END; token = reader.nextToken()) {
        if (token == DATASTRING_VALUE) {
            if (inRegion) {
                region.value(reader.takeToken());
            } else {
                pluginFile = reader.takeToken();
            }
        } else if (token == DATASTRING_SEPARATOR_LEVEL_0) {
            if (inRegion) {
                InventoryEntry entry;
                if (region.toEntry(entry)) {
                    entry.pluginFile = pluginFile;
                    entries.push_back(std::move(entry));
                }
                pluginFile.clear();
                inRegion = false;
            }
        } else if (token == DATASTRING_SEPARATOR_LEVEL_1 && !inRegion) {
            region.clear();
            inRegion = true;
        } else if (inRegion) {
            region.separator(token);
        }
    }
    return entries;
}

}  // namespace navu::plugin2
