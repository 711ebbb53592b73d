// The data string writer on the inventory of 500 plugins against plain
// appends of the same bytes to a std::string, and the parser on the system
// check information of 500 services against a hand-written scan that builds
// the same map of value lists. Library and baseline run in every iteration,
// taking turns at going first.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/PairedTiming.h"
#include "bench/TargetSummary.h"
#include "util/DataStringParser.h"
#include "util/DataStringSeparators.h"
#include "util/DataStringWriter.h"

namespace navubench {

namespace {

using navu::navuutil::common::DataStringWriter;
using navu::navuutil::common::kDataStringSeparators;

// The input for one plugin. The writer and the hand-written appends read the same objects, so only
// the building of the text differs between them.
struct InventoryPlugin {
    std::string name;
    std::string serviceType;
    std::string pattern;
    std::vector<std::pair<std::string, std::string>> systemCheckEntries;
};

// Built on the first call, which is the comparison at the start of writeDataString, so the timed
// calls only read it.
const std::vector<InventoryPlugin>& inventory() {
    static const std::vector<InventoryPlugin> kPlugins = [] {
        std::vector<InventoryPlugin> made;
        for (int index = 0; index < 500; ++index) {
            // Adding 1000 and dropping the first digit keeps leading zeros: 7 becomes "1007", then
            // "007". This holds for indexes up to 999.
            const std::string number = std::to_string(1000 + index).substr(1);
            made.push_back({"checkplugin" + number + ".dll",
                            "NAVU_SELECTLIST_SERVICE",
                            "ESt_20(2[3-5])_Anlage" + number + "_.*",
                            {{"Formular", "ESt,ESt_Anlage" + number}, {"Jahr", "2023,2024,2025"}}});
        }
        return made;
    }();
    return kPlugins;
}

// The calls the inventory makes for one service of each plugin.
std::string writeInventory() {
    DataStringWriter writer;
    for (const InventoryPlugin& plugin : inventory()) {
        writer.addValue(plugin.name);
        // Start and end balance for each plugin, so every plugin name lands at the outermost level
        // with its pairs one level below.
        writer.startRegion();
        writer.addKeyValue("Servicetyp", plugin.serviceType);
        writer.addKeyValue("Datenartversion", plugin.pattern);
        for (const auto& [key, value] : plugin.systemCheckEntries) {
            writer.addKeyValue(key, value);
        }
        writer.endRegion();
    }
    return writer.getDataString();
}

// The same bytes, appended by hand.
std::string appendInventory() {
    // The separators of the three outermost levels: `fs` stands around plugin names, `gs` around
    // pairs, and `rs` around the key and the value within a pair.
    const char fs = kDataStringSeparators[0];
    const char gs = kDataStringSeparators[1];
    const char rs = kDataStringSeparators[2];
    std::string text;
    // Written once only, because the `fs` that ends one plugin also stands before the name of the
    // next.
    text += fs;
    // Appends rs key rs value rs gs. The final `gs` also opens the following pair, which is why
    // the loop below writes a `gs` of its own only before the first pair.
    const auto appendPair = [&](const std::string& key, const std::string& value) {
        text += rs;
        text += key;
        text += rs;
        text += value;
        text += rs;
        text += gs;
    };
    for (const InventoryPlugin& plugin : inventory()) {
        text += plugin.name;
        text += fs;
        text += gs;
        appendPair("Servicetyp", plugin.serviceType);
        appendPair("Datenartversion", plugin.pattern);
        for (const auto& [key, value] : plugin.systemCheckEntries) {
            appendPair(key, value);
        }
        text += fs;
    }
    return text;
}

// The system check information of 500 services, as plugins announce it: one
// entry with a single value and one with a nested list of values.
const std::vector<std::string>& systemCheckInfos() {
    // Each service has a text of its own, so a parse starts afresh 500 times per iteration instead
    // of running through one long string.
    static const std::vector<std::string> kTexts = [] {
        std::vector<std::string> made;
        for (int index = 0; index < 500; ++index) {
            const std::string number = std::to_string(1000 + index).substr(1);
            DataStringWriter writer;
            writer.addKeyValue("Formular", "ESt,ESt_Anlage" + number);
            writer.startRegion();
            writer.addValue("Jahr");
            writer.startRegion();
            for (const char* year : {"2023", "2024", "2025"}) {
                writer.addValue(year);
            }
            writer.endRegion();
            writer.endRegion();
            made.push_back(writer.getDataString());
        }
        return made;
    }();
    return kTexts;
}

// The input size of one parsing iteration, from which the throughput is computed.
std::size_t totalBytes(const std::vector<std::string>& texts) {
    std::size_t bytes = 0;
    for (const std::string& text : texts) {
        bytes += text.size();
    }
    return bytes;
}

// The parser's rules written out in one scan: a separator counts within one
// level of the last one; in an entry (a level-0 region) the first value is
// the key, every further value one value of its list.
navu::navuutil::common::DataStringMap buildEntries(const std::string& text) {
    // With F, G and R for levels 0, 1 and 2, the text F G Jahr G R 2023 R 2024 R G F runs as
    // follows: F leads to betweenEntries, G to inKey, "Jahr" becomes the key, the next G leads to
    // inValues, both years are appended, and the last F stores the entry. An entry not closed by a
    // level-0 separator before the text ends is not stored, and an empty text gives an empty map.
    navu::navuutil::common::DataStringMap entries;
    constexpr unsigned char kFirstSeparator = static_cast<unsigned char>(kDataStringSeparators[0]);
    const char* position = text.data();
    const char* const end = position + text.size();
    // No separator seen yet: the range below is then 0 to 0, so only the level-0 separator counts
    // and text before it is passed over.
    int level = -1;
    enum { beforeList, betweenEntries, inKey, inValues } state = beforeList;
    std::string key;
    std::vector<std::string> values;
    while (position < end) {
        // The range of levels that count now. After level 2 it is 1 to 3, so a level-0 byte there
        // is ordinary text; after level 0 it is 0 to 1.
        const int lowest = level > 0 ? level - 1 : 0;
        const int highest = level < 3 ? level + 1 : 3;
        const auto separatorLevel = [lowest, highest](char character) {
            // Relies on the four separators having consecutive byte values. The unsigned cast
            // keeps bytes above 127 from turning negative before the subtraction.
            const int byteLevel = static_cast<unsigned char>(character) - kFirstSeparator;
            return byteLevel >= lowest && byteLevel <= highest ? byteLevel : -1;
        };
        const int separator = separatorLevel(*position);
        if (separator >= 0) {
            level = separator;
            ++position;
            // Separators that match no branch, such as level 2 within a value list, change only
            // `level`. That is how nested values end up in the same flat list.
            if (state == beforeList && separator == 0) {
                state = betweenEntries;
            } else if ((state == betweenEntries || state == inKey) && separator == 1) {
                state = state == betweenEntries ? inKey : inValues;
            } else if (state == inValues && separator == 0) {
                // A later entry with the same key replaces the earlier one. The moved-from key and
                // list are in an unspecified state, so both are cleared before reuse.
                entries.insert_or_assign(std::move(key), std::move(values));
                key.clear();
                values.clear();
                state = betweenEntries;
            }
            // The next byte must be judged by the new level. Adjacent separators pass through here
            // one by one, so nothing is added for an empty value.
            continue;
        }
        const char* const begin = position;
        // The range stays fixed during this run because only a counted separator changes the
        // level.
        while (position < end && separatorLevel(*position) < 0) {
            ++position;
        }
        if (state == inKey) {
            key.assign(begin, position);
        } else if (state == inValues) {
            values.emplace_back(begin, position);
        }
    }
    return entries;
}

void writeDataString(benchmark::State& state) {
    // A ratio means something only if both sides produce the same bytes, so this is checked once,
    // outside the timed calls.
    if (writeInventory() != appendInventory()) {
        state.SkipWithError("the writer and the appends disagree");
        return;
    }
    const std::size_t bytes = appendInventory().size();
    runPaired(
        state, [] {},
        [] {
            const std::string text = writeInventory();
            // Makes the result observable, so that the compiler cannot drop the building of the
            // string.
            benchmark::DoNotOptimize(text.data());
            return true;
        },
        [] {
            const std::string text = appendInventory();
            benchmark::DoNotOptimize(text.data());
            return true;
        });
    // Counts the text once per iteration, although library and baseline each write it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Has the same name as the library's parser and hides it in this namespace, so calls to the parser
// must stay fully qualified.
void parseDataString(benchmark::State& state) {
    const std::vector<std::string>& texts = systemCheckInfos();
    for (const std::string& text : texts) {
        const navu::navuutil::common::DataStringMap parsed = navu::navuutil::common::parseDataString(text);
        // The size check catches the case where both sides agree on a wrong result, such as two
        // empty maps.
        if (parsed != buildEntries(text) || parsed.size() != 2) {
            state.SkipWithError("the parser and the baseline disagree");
            return;
        }
    }
    runPaired(
        state, [] {},
        [&texts] {
            for (const std::string& text : texts) {
                const navu::navuutil::common::DataStringMap parsed = navu::navuutil::common::parseDataString(text);
                benchmark::DoNotOptimize(parsed.size());
            }
            return true;
        },
        [&texts] {
            for (const std::string& text : texts) {
                const navu::navuutil::common::DataStringMap parsed = buildEntries(text);
                benchmark::DoNotOptimize(parsed.size());
            }
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalBytes(texts)));
}

// The macro registers each benchmark under its function's name. The targets below look the results
// up by the same words as strings, so a renamed function needs its strings renamed too.
BENCHMARK(writeDataString)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(parseDataString)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Speed is bytes per second, so the speed ratio is baseline time / library time.
std::optional<double> speedShare(const BenchResults& results, const std::string& benchmark) {
    // A ratio of 1.25, the library taking a quarter longer, gives a share of 0.8. A missing or
    // non-positive ratio gives no figure, which also avoids dividing by zero.
    const std::optional<double> ratio = results.counter(benchmark, "ratio");
    if (!ratio || *ratio <= 0) {
        return std::nullopt;
    }
    return 1 / *ratio;
}

// The variable exists for its initializer, which registers the targets before main runs. Because
// of the &&, the second target is added only if the first call yields true. A share of at least
// 0.5 allows the writer twice the time of the appends; 0.7 allows the parser about 1.43 times that
// of the scan. The item counts 1 and 500 match one inventory and 500 texts per iteration, so the
// 500 must follow any change in systemCheckInfos.
[[maybe_unused]] const bool kTargetsRegistered =
    TargetSummary::add({"4 DataStringWriter speed, as a share of plain appends",
                        [](const BenchResults& results) { return speedShare(results, "writeDataString"); }, "x",
                        TargetCheck::Bound::atLeast, 0.5,
                        TargetSummary::perItemBeside("writeDataString", 1, "inventory", "appends")}) &&
    TargetSummary::add({"4 parseDataString speed, as a share of a scan building the same map",
                        [](const BenchResults& results) { return speedShare(results, "parseDataString"); }, "x",
                        TargetCheck::Bound::atLeast, 0.7,
                        TargetSummary::perItemBeside("parseDataString", 500, "text", "baseline")});

}  // namespace

}  // namespace navubench
