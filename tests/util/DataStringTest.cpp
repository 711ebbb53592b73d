#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/DataStringParser.h"
#include "util/DataStringReader.h"
#include "util/DataStringSeparators.h"
#include "util/DataStringWriter.h"

using navu::navuutil::common::DataStringMap;
using navu::navuutil::common::DataStringReader;
using navu::navuutil::common::DataStringToken;
using navu::navuutil::common::DataStringWriter;
using navu::navuutil::common::holdsDataStringSeparator;
using navu::navuutil::common::parseDataString;

namespace {

const std::string FS = "\x1c";
const std::string GS = "\x1d";
const std::string RS = "\x1e";
const std::string US = "\x1f";

// The inventory entry of one service description, written as the plugin
// manager writes it.
void writeServiceEntry(DataStringWriter& writer, const std::string& plugin, const std::string& type,
                       const std::string& expression, const std::string& key, const std::string& value) {
    writer.addValue(plugin);
    writer.startRegion();
    writer.addKeyValue("Servicetyp", type);
    writer.addKeyValue("Datenartversion", expression);
    writer.addKeyValue(key, value);
    writer.endRegion();
}

TEST(DataStringWriter, InventoryOfTwoServicesHasOneLeadingSeparator) {
    DataStringWriter writer;
    writeServiceEntry(writer, "P", "T", "R", "K", "V1,V2");
    EXPECT_EQ(writer.getDataString(), "\x1cP\x1c\x1d\x1eServicetyp\x1eT\x1e\x1d\x1e"
                                      "Datenartversion\x1eR\x1e\x1d\x1eK\x1eV1,V2\x1e\x1d\x1c");

    writeServiceEntry(writer, "Q", "U", "S", "L", "W");
    EXPECT_EQ(writer.getDataString(), "\x1cP\x1c\x1d\x1eServicetyp\x1eT\x1e\x1d\x1e"
                                      "Datenartversion\x1eR\x1e\x1d\x1eK\x1eV1,V2\x1e\x1d\x1c"
                                      "Q\x1c\x1d\x1eServicetyp\x1eU\x1e\x1d\x1e"
                                      "Datenartversion\x1eS\x1e\x1d\x1eL\x1eW\x1e\x1d\x1c");
}

struct WriterCase {
    const char* name;
    std::function<void(DataStringWriter&)> write;
    std::string expected;
};

void PrintTo(const WriterCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class DataStringWriterBytes : public ::testing::TestWithParam<WriterCase> {};

TEST_P(DataStringWriterBytes, WritesExpectedBytes) {
    DataStringWriter writer;
    GetParam().write(writer);
    EXPECT_EQ(writer.getDataString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DataStringWriterBytes,
    ::testing::Values(WriterCase{"NothingWritten", [](DataStringWriter&) {}, ""},
                      WriterCase{"EmptyFirstValue", [](DataStringWriter& w) { w.addValue(""); }, FS + FS},
                      WriterCase{"EmptyLaterValue",
                                 [](DataStringWriter& w) {
                                     w.addValue("a");
                                     w.addValue("");
                                 },
                                 FS + "a" + FS + FS},
                      WriterCase{"EmptyFirstRegion",
                                 [](DataStringWriter& w) {
                                     w.startRegion();
                                     w.endRegion();
                                 },
                                 FS + FS},
                      WriterCase{"EmptyLaterRegion",
                                 [](DataStringWriter& w) {
                                     w.addValue("a");
                                     w.startRegion();
                                     w.endRegion();
                                 },
                                 FS + "a" + FS + GS + FS},
                      WriterCase{"FirstRegionOpensItsListWithItsFirstValue",
                                 [](DataStringWriter& w) {
                                     w.startRegion();
                                     w.addValue("a");
                                     w.addValue("b");
                                     w.endRegion();
                                     w.startRegion();
                                     w.addValue("c");
                                     w.endRegion();
                                 },
                                 FS + GS + "a" + GS + "b" + GS + FS + GS + "c" + GS + FS},
                      WriterCase{"NestedFirstRegions",
                                 [](DataStringWriter& w) {
                                     w.startRegion();
                                     w.startRegion();
                                     w.startRegion();
                                     w.addValue("v");
                                     w.endRegion();
                                     w.endRegion();
                                     w.endRegion();
                                 },
                                 FS + GS + RS + US + "v" + US + RS + GS + FS},
                      WriterCase{"KeyValueFirst", [](DataStringWriter& w) { w.addKeyValue("k", "v"); },
                                 FS + GS + "k" + GS + "v" + GS + FS},
                      WriterCase{"KeyValueDeepest",
                                 [](DataStringWriter& w) {
                                     w.addValue("a");
                                     w.startRegion();
                                     w.startRegion();
                                     w.addKeyValue("k", "v");
                                     w.endRegion();
                                     w.endRegion();
                                 },
                                 FS + "a" + FS + GS + RS + US + "k" + US + "v" + US + RS + GS + FS}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

void expectRuntimeError(const std::function<void()>& call, const std::string& expectedText) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << expectedText << "\"";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), expectedText);
    }
}

TEST(DataStringWriter, FourthRegionThrowsAndChangesNothing) {
    DataStringWriter writer;
    writer.addValue("a");
    writer.startRegion();
    writer.startRegion();
    writer.startRegion();
    const std::string before = writer.getDataString();
    ASSERT_EQ(before, FS + "a" + FS + GS + RS + US);

    expectRuntimeError([&] { writer.startRegion(); }, "Falschbedienung. Zu viele Hierarchie-Ebenen.");
    expectRuntimeError([&] { writer.addKeyValue("k", "v"); }, "Falschbedienung. Zu viele Hierarchie-Ebenen.");
    EXPECT_EQ(writer.getDataString(), before);

    // Still three regions open: exactly three closes succeed.
    writer.endRegion();
    writer.endRegion();
    writer.endRegion();
    EXPECT_EQ(writer.getDataString(), before + RS + GS + FS);
    expectRuntimeError([&] { writer.endRegion(); }, "Falschbedienung. Vor Ende kein Bereich gestartet.");
    EXPECT_EQ(writer.getDataString(), before + RS + GS + FS);
}

TEST(DataStringWriter, EndWithoutRegionOnNewWriterKeepsTheOpeningPending) {
    DataStringWriter writer;
    expectRuntimeError([&] { writer.endRegion(); }, "Falschbedienung. Vor Ende kein Bereich gestartet.");
    EXPECT_EQ(writer.getDataString(), "");
    writer.addValue("a");
    EXPECT_EQ(writer.getDataString(), FS + "a" + FS);
}

// Renders every token up to and including the first end, plus one more call
// to show the end repeats: S0..S3 for separators, V(text) for values, E.
std::vector<std::string> readTokens(const std::string& text) {
    DataStringReader reader(text);
    std::vector<std::string> tokens;
    for (;;) {
        const DataStringToken token = reader.nextToken();
        if (token == navu::navuutil::common::DATASTRING_END) {
            tokens.push_back("E");
            break;
        }
        if (token == navu::navuutil::common::DATASTRING_VALUE) {
            tokens.push_back("V(" + reader.getToken() + ")");
        } else {
            tokens.push_back("S" + std::to_string(static_cast<int>(token)));
        }
    }
    tokens.push_back(reader.nextToken() == navu::navuutil::common::DATASTRING_END ? "E" : "not the end");
    return tokens;
}

struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

void PrintTo(const ReaderCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class DataStringReaderTokens : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(DataStringReaderTokens, ReadsExpectedTokens) {
    EXPECT_EQ(readTokens(GetParam().text), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DataStringReaderTokens,
    ::testing::Values(
        ReaderCase{"Empty", "", {"E", "E"}}, ReaderCase{"ValueWithoutSeparator", "abc", {"V(abc)", "E", "E"}},
        ReaderCase{"ValueEndsTheText", FS + "a" + FS + "b", {"S0", "V(a)", "S0", "V(b)", "E", "E"}},
        ReaderCase{"SeparatorEndsTheText", FS + "a" + FS, {"S0", "V(a)", "S0", "E", "E"}},
        ReaderCase{"EmptyValuesGiveNoToken", FS + FS + GS + GS, {"S0", "S0", "S1", "S1", "E", "E"}},
        ReaderCase{"OnlyFileSeparatorCountsFirst", GS + "a" + FS + "b", {"V(\035a)", "S0", "V(b)", "E", "E"}},
        ReaderCase{"JumpOfTwoLevelsIsText",
                   FS + RS + "a" + GS + US + "b" + RS,
                   {"S0", "V(\036a)", "S1", "V(\037b)", "S2", "E", "E"}},
        ReaderCase{"UpwardJumpOfTwoLevelsIsText",
                   FS + GS + RS + "a" + FS + "b" + GS,
                   {"S0", "S1", "S2", "V(a\034b)", "S1", "E", "E"}},
        ReaderCase{"DeepestAndBack",
                   FS + GS + RS + US + "u" + US + RS + GS + FS,
                   {"S0", "S1", "S2", "S3", "V(u)", "S3", "S2", "S1", "S0", "E", "E"}},
        ReaderCase{"GroupSeparatorInsideALevelZeroValueSplitsIt",
                   FS + "a" + GS + "b" + FS,
                   {"S0", "V(a)", "S1", "V(b)", "S0", "E", "E"}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

struct ParserCase {
    const char* name;
    std::string text;
    DataStringMap expected;
};

void PrintTo(const ParserCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class DataStringParserEntries : public ::testing::TestWithParam<ParserCase> {};

TEST_P(DataStringParserEntries, ParsesExpectedEntries) {
    EXPECT_EQ(parseDataString(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DataStringParserEntries,
    ::testing::Values(
        ParserCase{"Empty", "", {}}, ParserCase{"NoFileSeparator", GS + "K" + GS + "V" + GS, {}},
        ParserCase{"FlatValues", FS + GS + "K" + GS + "V1" + GS + "V2" + GS + FS, {{"K", {"V1", "V2"}}}},
        ParserCase{"NestedValues", FS + GS + "K" + GS + RS + "V1" + RS + "V2" + RS + GS + FS, {{"K", {"V1", "V2"}}}},
        ParserCase{"KeyWithoutValues", FS + GS + "K" + GS + FS, {{"K", {}}}},
        ParserCase{"LaterEntryOfTheSameKeyWins",
                   FS + GS + "K" + GS + "old" + GS + FS + GS + "K" + GS + "new" + GS + FS,
                   {{"K", {"new"}}}},
        ParserCase{"EntryAfterARepeatedKeyHasOnlyItsOwnValues",
                   FS + GS + "K" + GS + "old" + GS + FS + GS + "K" + GS + "new" + GS + FS + GS + "L" + GS + "w" + GS +
                       FS,
                   {{"K", {"new"}}, {"L", {"w"}}}},
        ParserCase{"KeysInByteOrder",
                   FS + GS + "b" + GS + "2" + GS + FS + GS + "B" + GS + "3" + GS + FS + GS + "a" + GS + "1" + GS + FS,
                   {{"B", {"3"}}, {"a", {"1"}}, {"b", {"2"}}}},
        ParserCase{"UnclosedEntryIsDropped",
                   FS + GS + "K" + GS + "V" + GS + FS + GS + "L" + GS + "W" + GS,
                   {{"K", {"V"}}}}),
    [](const ::testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

TEST(DataStringParser, ReadsBackWhatTheWriterWrote) {
    DataStringWriter writer;
    writer.addKeyValue("zeta", "1");
    writer.startRegion();
    writer.addValue("alpha");
    writer.startRegion();
    writer.addValue("x");
    writer.addValue("");
    writer.addValue("y");
    writer.endRegion();
    writer.endRegion();
    writer.addKeyValue("empty", "");

    EXPECT_EQ(parseDataString(writer.getDataString()),
              (DataStringMap{{"alpha", {"x", "y"}}, {"empty", {}}, {"zeta", {"1"}}}));
}

TEST(DataStringSeparators, AreFoundAsEveryByteValueAtEveryPositionOfShortAndLongTexts) {
    std::vector<std::string> misjudged;
    for (std::size_t length = 1; length <= 24; ++length) {
        for (std::size_t position = 0; position < length; ++position) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, 'a');
                text[position] = static_cast<char>(byte);
                const bool separator = byte >= 0x1C && byte <= 0x1F;
                if (holdsDataStringSeparator(text) != separator) {
                    misjudged.push_back(std::to_string(length) + "/" + std::to_string(position) + "/" +
                                        std::to_string(byte));
                }
            }
        }
    }
    EXPECT_THAT(misjudged, ::testing::IsEmpty());
    EXPECT_FALSE(holdsDataStringSeparator(""));
    EXPECT_FALSE(holdsDataStringSeparator(std::string(17, '\x1b') + std::string(17, ' ') + std::string(17, '\x9c')));
}

}  // namespace
