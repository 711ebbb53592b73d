// Keyed entries written with DataStringWriter parse back to what was written:
// addKeyValue gives key -> [value], a region of a key and nested lists gives
// key -> every value inside, a later entry of a key replaces an earlier one.
// The input also drives misuse: a region opened too deep or closed without
// one open throws and leaves the text as it was.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzProperty.h"
#include "util/DataStringParser.h"
#include "util/DataStringWriter.h"

using namespace navu::navuutil::common;
using navufuzz::require;

namespace {

// Separator bytes cannot be written inside a value, and an empty value leaves
// no trace for a reader; both are replaced.
std::string writableText(FuzzedDataProvider& input, bool mayBeEmpty) {
    std::string text = input.ConsumeRandomLengthString(16);
    for (char& byte : text) {
        if (navufuzz::isSeparator(byte)) {
            byte = '_';
        }
    }
    if (text.empty() && !mayBeEmpty) {
        text = "v";
    }
    return text;
}

// A call that must throw, leaving the written text unchanged.
template <class Call>
void requireRefused(DataStringWriter& writer, Call call, const char* message) {
    const std::string before = writer.getDataString();
    try {
        call();
    } catch (const std::runtime_error& error) {
        require(std::string(error.what()) == message, "the misuse message");
        require(writer.getDataString() == before, "a refused call writes nothing");
        return;
    }
    require(false, "misuse is refused");
}

// Values written into `writer` inside the open region, one to five of them.
void addValues(DataStringWriter& writer, FuzzedDataProvider& input, std::vector<std::string>& values) {
    const int count = input.ConsumeIntegralInRange(1, 5);
    for (int index = 0; index < count; ++index) {
        values.push_back(writableText(input, false));
        writer.addValue(values.back());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    DataStringWriter writer;
    DataStringMap expected;
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeBool()) {
            requireRefused(
                writer, [&] { writer.endRegion(); }, "Falschbedienung. Vor Ende kein Bereich gestartet.");
        }
        const std::string key = writableText(input, true);
        std::vector<std::string> values;
        switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                values.push_back(writableText(input, false));
                writer.addKeyValue(key, values.back());
                break;
            case 1:
                writer.startRegion();
                writer.addValue(key);
                writer.startRegion();
                addValues(writer, input, values);
                writer.endRegion();
                writer.endRegion();
                break;
            default:
                // Three levels deep, the deepest that can be opened.
                writer.startRegion();
                writer.addValue(key);
                writer.startRegion();
                addValues(writer, input, values);
                writer.startRegion();
                addValues(writer, input, values);
                requireRefused(
                    writer, [&] { writer.startRegion(); }, "Falschbedienung. Zu viele Hierarchie-Ebenen.");
                requireRefused(
                    writer, [&] { writer.addKeyValue("k", "v"); }, "Falschbedienung. Zu viele Hierarchie-Ebenen.");
                writer.endRegion();
                writer.endRegion();
                writer.endRegion();
                break;
        }
        expected[key] = values;
    }
    require(parseDataString(writer.getDataString()) == expected, "the entries parse back to what was written");
    return 0;
}
