// The data string writer and parser on the inventory of 500 plugins, in bytes
// per second, against plain appends of the same bytes to a std::string and a
// scan that cuts the same text into its tokens.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/TargetSummary.h"
#include "util/DataStringParser.h"
#include "util/DataStringSeparators.h"
#include "util/DataStringWriter.h"

namespace navubench {

namespace {

using navu::navuutil::common::DataStringWriter;
using navu::navuutil::common::dataStringSeparators;

struct InventoryPlugin {
    std::string name;
    std::string serviceType;
    std::string pattern;
    std::vector<std::pair<std::string, std::string>> systemCheckEntries;
};

const std::vector<InventoryPlugin>& inventory() {
    static const std::vector<InventoryPlugin> plugins = [] {
        std::vector<InventoryPlugin> made;
        for (int index = 0; index < 500; ++index) {
            const std::string number = std::to_string(1000 + index).substr(1);
            made.push_back({"checkplugin" + number + ".dll",
                            "NAVU_SELECTLIST_SERVICE",
                            "ESt_20(2[3-5])_Anlage" + number + "_.*",
                            {{"Formular", "ESt,ESt_Anlage" + number}, {"Jahr", "2023,2024,2025"}}});
        }
        return made;
    }();
    return plugins;
}

// The calls the inventory makes for one service of each plugin.
std::string writeInventory() {
    DataStringWriter writer;
    for (const InventoryPlugin& plugin : inventory()) {
        writer.addValue(plugin.name);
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
    const char fs = dataStringSeparators[0];
    const char gs = dataStringSeparators[1];
    const char rs = dataStringSeparators[2];
    std::string text;
    text += fs;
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

// Cuts the text into separators and values by the reader's rule (a separator
// counts within one level of the last one) without copying anything.
std::size_t scanTokens(const std::string& text) {
    const unsigned char first = static_cast<unsigned char>(dataStringSeparators[0]);
    int level = -1;
    std::size_t tokens = 0;
    bool inValue = false;
    for (const char character : text) {
        const int byteLevel = static_cast<unsigned char>(character) - first;
        if (byteLevel >= level - 1 && byteLevel <= level + 1 && byteLevel >= 0 && byteLevel <= 3) {
            level = byteLevel;
            tokens += inValue ? 2 : 1;
            inValue = false;
        } else {
            inValue = true;
        }
    }
    return tokens + (inValue ? 1 : 0);
}

void writeDataString(benchmark::State& state) {
    if (writeInventory() != appendInventory()) {
        state.SkipWithError("the writer and the appends disagree");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writeInventory();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void appendString(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = appendInventory();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void parseDataString(benchmark::State& state) {
    const std::string text = writeInventory();
    for (auto _ : state) {
        const navu::navuutil::common::DataStringMap parsed = navu::navuutil::common::parseDataString(text);
        benchmark::DoNotOptimize(parsed.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void scanBytes(benchmark::State& state) {
    const std::string text = writeInventory();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanTokens(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(writeDataString)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(appendString)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(parseDataString)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(scanBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Speed is bytes per second, so the speed ratio is baseline time / library time.
[[maybe_unused]] const bool targetsRegistered =
    TargetSummary::add({"4 DataStringWriter speed, as a share of plain appends",
                        TargetSummary::timeRatio("appendString", "writeDataString"), "x",
                        TargetCheck::Bound::atLeast, 0.5}) &&
    TargetSummary::add({"4 parseDataString speed, as a share of a token scan",
                        TargetSummary::timeRatio("scanBytes", "parseDataString"), "x", TargetCheck::Bound::atLeast,
                        0.5});

}  // namespace

}  // namespace navubench
