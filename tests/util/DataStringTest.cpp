/*
 * Tests the writer, reader and parser of a text format that nests entries on four levels, with the
 * bytes 0x1C to 0x1F as the separators of levels 0 to 3. The writer is checked byte by byte, the
 * reader token by token, and the parser by the map of keys to value lists it builds. Tables of
 * cases feed the parameterized tests, while the state kept after a failed call and the way from
 * writer to parser have tests of their own. The last test compares the separator search with a
 * plain range check for each byte value.
 */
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

// The position of a separator in this order is its level. As std::string objects they can be
// joined with +, and text put after them cannot run into a hex escape.
const std::string kFs = "\x1c";
const std::string kGs = "\x1d";
const std::string kRs = "\x1e";
const std::string kUs = "\x1f";

// The inventory entry of one service description, written as the plugin
// manager writes it.
void writeServiceEntry(DataStringWriter& writer, const std::string& plugin, const std::string& type,
                       const std::string& expression, const std::string& key, const std::string& value) {
    // The plugin stands at level 0 and its properties in a region at level 1. Each addKeyValue
    // opens a level 2 region of its own, so one property reads RS key RS value RS GS.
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
    // The literal is split before Datenartversion because a hex escape takes in all hex digits
    // that follow: with D and a directly behind it, 1e would be read as one longer number.
    EXPECT_EQ(writer.getDataString(), "\x1cP\x1c\x1d\x1eServicetyp\x1eT\x1e\x1d\x1e"
                                      "Datenartversion\x1eR\x1e\x1d\x1eK\x1eV1,V2\x1e\x1d\x1c");

    // The second entry starts directly with Q: the FS that closed the first region also separates
    // the two, so an FS is put in front only once per writer.
    writeServiceEntry(writer, "Q", "U", "S", "L", "W");
    EXPECT_EQ(writer.getDataString(), "\x1cP\x1c\x1d\x1eServicetyp\x1eT\x1e\x1d\x1e"
                                      "Datenartversion\x1eR\x1e\x1d\x1eK\x1eV1,V2\x1e\x1d\x1c"
                                      "Q\x1c\x1d\x1eServicetyp\x1eU\x1e\x1d\x1e"
                                      "Datenartversion\x1eS\x1e\x1d\x1eL\x1eW\x1e\x1d\x1c");
}

// The name becomes the suffix of the test's name, so within its table it must be unique and
// consist of letters, digits and underscores. The same holds for the reader and parser cases.
struct WriterCase {
    const char* name;
    std::function<void(DataStringWriter&)> write;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// WriterCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const WriterCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class DataStringWriterBytes : public ::testing::TestWithParam<WriterCase> {};

TEST_P(DataStringWriterBytes, WritesExpectedBytes) {
    DataStringWriter writer;
    GetParam().write(writer);
    EXPECT_EQ(writer.getDataString(), GetParam().expected);
}

// A value is followed by the separator of its level, and closing a region adds the one of the
// level outside it. Whatever is written first also gets an opening separator: the value a on a new
// writer gives FS a FS, while an empty value after it adds just one more FS.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DataStringWriterBytes,
    ::testing::Values(WriterCase{"NothingWritten", [](DataStringWriter&) {}, ""},
                      WriterCase{"EmptyFirstValue", [](DataStringWriter& w) { w.addValue(""); }, kFs + kFs},
                      WriterCase{"EmptyLaterValue",
                                 [](DataStringWriter& w) {
                                     w.addValue("a");
                                     w.addValue("");
                                 },
                                 kFs + "a" + kFs + kFs},
                      WriterCase{"EmptyFirstRegion",
                                 [](DataStringWriter& w) {
                                     // A region that comes first and stays empty leaves no GS,
                                     // just the opening FS and the FS of its end.
                                     w.startRegion();
                                     w.endRegion();
                                 },
                                 kFs + kFs},
                      WriterCase{"EmptyLaterRegion",
                                 [](DataStringWriter& w) {
                                     w.addValue("a");
                                     // After a value, the region's GS is written even though the
                                     // region stays empty, unlike in the case before.
                                     w.startRegion();
                                     w.endRegion();
                                 },
                                 kFs + "a" + kFs + kGs + kFs},
                      WriterCase{"FirstRegionOpensItsListWithItsFirstValue",
                                 [](DataStringWriter& w) {
                                     // The first region gives FS GS a GS b GS FS. The second needs
                                     // no further FS in front and adds GS c GS FS.
                                     w.startRegion();
                                     w.addValue("a");
                                     w.addValue("b");
                                     w.endRegion();
                                     w.startRegion();
                                     w.addValue("c");
                                     w.endRegion();
                                 },
                                 kFs + kGs + "a" + kGs + "b" + kGs + kFs + kGs + "c" + kGs + kFs},
                      WriterCase{"NestedFirstRegions",
                                 [](DataStringWriter& w) {
                                     // Three regions put v at level 3, the deepest. The text opens
                                     // with one separator for each level, FS GS RS US, and the
                                     // closes walk back one level at a time with RS, GS and FS.
                                     w.startRegion();
                                     w.startRegion();
                                     w.startRegion();
                                     w.addValue("v");
                                     w.endRegion();
                                     w.endRegion();
                                     w.endRegion();
                                 },
                                 kFs + kGs + kRs + kUs + "v" + kUs + kRs + kGs + kFs},
                      WriterCase{"KeyValueFirst", [](DataStringWriter& w) { w.addKeyValue("k", "v"); },
                                 kFs + kGs + "k" + kGs + "v" + kGs + kFs},
                      WriterCase{"KeyValueDeepest",
                                 [](DataStringWriter& w) {
                                     w.addValue("a");
                                     w.startRegion();
                                     w.startRegion();
                                     // Two regions are open, so the pair takes the third and last:
                                     // US k US v US, then RS for its end. The two closes below add
                                     // GS and FS.
                                     w.addKeyValue("k", "v");
                                     w.endRegion();
                                     w.endRegion();
                                 },
                                 kFs + "a" + kFs + kGs + kRs + kUs + "k" + kUs + "v" + kUs + kRs + kGs + kFs}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// Compares the whole message, not a part of it. An exception of another type passes this handler
// and fails the test from outside, while the failures noted here let the test go on.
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
    ASSERT_EQ(before, kFs + "a" + kFs + kGs + kRs + kUs);

    expectRuntimeError([&] { writer.startRegion(); }, "Falschbedienung. Zu viele Hierarchie-Ebenen.");
    // A pair needs a region of its own, which would be the fourth here. The limit has to be found
    // before the key is written, or the text would no longer equal the one saved above.
    expectRuntimeError([&] { writer.addKeyValue("k", "v"); }, "Falschbedienung. Zu viele Hierarchie-Ebenen.");
    EXPECT_EQ(writer.getDataString(), before);

    // Still three regions open: exactly three closes succeed.
    writer.endRegion();
    writer.endRegion();
    writer.endRegion();
    EXPECT_EQ(writer.getDataString(), before + kRs + kGs + kFs);
    expectRuntimeError([&] { writer.endRegion(); }, "Falschbedienung. Vor Ende kein Bereich gestartet.");
    EXPECT_EQ(writer.getDataString(), before + kRs + kGs + kFs);
}

TEST(DataStringWriter, EndWithoutRegionOnNewWriterKeepsTheOpeningPending) {
    DataStringWriter writer;
    // The failed call must not use up the opening FS: the text stays empty, and the value added
    // next still gets its separator in front.
    expectRuntimeError([&] { writer.endRegion(); }, "Falschbedienung. Vor Ende kein Bereich gestartet.");
    EXPECT_EQ(writer.getDataString(), "");
    writer.addValue("a");
    EXPECT_EQ(writer.getDataString(), kFs + "a" + kFs);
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
            // The text is fetched right after the token that announced it, before nextToken moves
            // the reader on.
            tokens.push_back("V(" + reader.getToken() + ")");
        } else {
            tokens.push_back("S" + std::to_string(static_cast<int>(token)));
        }
    }
    // This extra call is why each expected list finishes with two E.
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

// At the start only FS separates. After a separator, only its own level and the levels next to it
// count, and other separator bytes belong to the value. In FS RS a GS US b RS, the first RS lies
// two levels from FS and stays text before a; GS then moves to level 1, from which US is again two
// levels away. Separators in a row give no empty value. The expected texts use octal escapes,
// which end after three digits, so a letter behind them stays a letter.
INSTANTIATE_TEST_SUITE_P(
    Texts, DataStringReaderTokens,
    ::testing::Values(
        ReaderCase{"Empty", "", {"E", "E"}}, ReaderCase{"ValueWithoutSeparator", "abc", {"V(abc)", "E", "E"}},
        ReaderCase{"ValueEndsTheText", kFs + "a" + kFs + "b", {"S0", "V(a)", "S0", "V(b)", "E", "E"}},
        ReaderCase{"SeparatorEndsTheText", kFs + "a" + kFs, {"S0", "V(a)", "S0", "E", "E"}},
        ReaderCase{"EmptyValuesGiveNoToken", kFs + kFs + kGs + kGs, {"S0", "S0", "S1", "S1", "E", "E"}},
        ReaderCase{"OnlyFileSeparatorCountsFirst", kGs + "a" + kFs + "b", {"V(\035a)", "S0", "V(b)", "E", "E"}},
        ReaderCase{"JumpOfTwoLevelsIsText",
                   kFs + kRs + "a" + kGs + kUs + "b" + kRs,
                   {"S0", "V(\036a)", "S1", "V(\037b)", "S2", "E", "E"}},
        ReaderCase{"UpwardJumpOfTwoLevelsIsText",
                   kFs + kGs + kRs + "a" + kFs + "b" + kGs,
                   {"S0", "S1", "S2", "V(a\034b)", "S1", "E", "E"}},
        ReaderCase{"DeepestAndBack",
                   kFs + kGs + kRs + kUs + "u" + kUs + kRs + kGs + kFs,
                   {"S0", "S1", "S2", "S3", "V(u)", "S3", "S2", "S1", "S0", "E", "E"}},
        ReaderCase{"GroupSeparatorInsideALevelZeroValueSplitsIt",
                   kFs + "a" + kGs + "b" + kFs,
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

// An entry is a level 1 region whose first value is the key; the others are its values, whether
// they stand at level 1 or in a region at level 2. An entry counts only once an FS closes it, so
// one cut off by the end of the text is lost. A repeated key replaces the earlier values instead
// of adding to them.
INSTANTIATE_TEST_SUITE_P(
    Texts, DataStringParserEntries,
    ::testing::Values(
        ParserCase{"Empty", "", {}}, ParserCase{"NoFileSeparator", kGs + "K" + kGs + "V" + kGs, {}},
        ParserCase{"FlatValues", kFs + kGs + "K" + kGs + "V1" + kGs + "V2" + kGs + kFs, {{"K", {"V1", "V2"}}}},
        ParserCase{"NestedValues",
                   kFs + kGs + "K" + kGs + kRs + "V1" + kRs + "V2" + kRs + kGs + kFs,
                   {{"K", {"V1", "V2"}}}},
        ParserCase{"KeyWithoutValues", kFs + kGs + "K" + kGs + kFs, {{"K", {}}}},
        ParserCase{"LaterEntryOfTheSameKeyWins",
                   kFs + kGs + "K" + kGs + "old" + kGs + kFs + kGs + "K" + kGs + "new" + kGs + kFs,
                   {{"K", {"new"}}}},
        ParserCase{"EntryAfterARepeatedKeyHasOnlyItsOwnValues",
                   kFs + kGs + "K" + kGs + "old" + kGs + kFs + kGs + "K" + kGs + "new" + kGs + kFs + kGs + "L" + kGs +
                       "w" + kGs + kFs,
                   {{"K", {"new"}}, {"L", {"w"}}}},
        ParserCase{"KeysInByteOrder",
                   kFs + kGs + "b" + kGs + "2" + kGs + kFs + kGs + "B" + kGs + "3" + kGs + kFs + kGs + "a" + kGs + "1" +
                       kGs + kFs,
                   {{"B", {"3"}}, {"a", {"1"}}, {"b", {"2"}}}},
        ParserCase{"UnclosedEntryIsDropped",
                   kFs + kGs + "K" + kGs + "V" + kGs + kFs + kGs + "L" + kGs + "W" + kGs,
                   {{"K", {"V"}}}}),
    [](const ::testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

TEST(DataStringParser, ReadsBackWhatTheWriterWrote) {
    DataStringWriter writer;
    writer.addKeyValue("zeta", "1");
    writer.startRegion();
    writer.addValue("alpha");
    writer.startRegion();
    writer.addValue("x");
    // The empty value leaves two RS in a row, with nothing between them to read back, so the
    // parsed list holds x and y only.
    writer.addValue("");
    writer.addValue("y");
    writer.endRegion();
    writer.endRegion();
    // This adds GS empty GS GS FS: the key survives but its empty value does not, which leaves an
    // empty list.
    writer.addKeyValue("empty", "");

    EXPECT_EQ(parseDataString(writer.getDataString()),
              (DataStringMap{{"alpha", {"x", "y"}}, {"empty", {}}, {"zeta", {"1"}}}));
}

TEST(DataStringSeparators, AreFoundAsEveryByteValueAtEveryPositionOfShortAndLongTexts) {
    // Wrong answers are collected as length/position/byte, so one failure shows the pattern among
    // all 300 * 256 = 76800 texts instead of reporting each by itself.
    std::vector<std::string> misjudged;
    for (std::size_t length = 1; length <= 24; ++length) {
        for (std::size_t position = 0; position < length; ++position) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, 'a');
                // Where char is signed, bytes from 128 up turn negative here, so the expected
                // answer is worked out from the int, which keeps the byte's value.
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
    // 0x1B and the space, 0x20, lie just outside the range on either side. 0x9C is 0x1C with the
    // top bit set, which a search that drops this bit would take for a separator.
    EXPECT_FALSE(holdsDataStringSeparator(std::string(17, '\x1b') + std::string(17, ' ') + std::string(17, '\x9c')));
}

}  // namespace
