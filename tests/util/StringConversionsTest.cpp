/*
 * Checks the helpers that compare, search and split strings and that convert between text and
 * numbers or truth values. The readers come in two forms: with a default they return it for text
 * they do not accept, without one they throw boost::bad_lexical_cast. Tables cover the first form
 * and expectConversionError the second. One fixture replaces the global locale for the length of a
 * test, to show that number formats of the environment have no influence.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "util/StringConversions.h"

using navu::util::compareIgnoreCase;
using navu::util::contains;
using navu::util::endsWith;
using navu::util::splitFields;
using navu::util::startsWith;
using navu::util::toBoolean;
using navu::util::toInteger;
using navu::util::toLower;
using navu::util::toSize;

namespace {

// Reduces a comparison result to -1, 0 or 1, so that the tests depend on its sign and not on its
// size: 5 gives 1 - 0, -5 gives 0 - 1.
int signOf(int value) {
    return (value > 0) - (value < 0);
}

TEST(StringConversions, LowerCasesOnlyAsciiLettersUnderTheCLocale) {
    // The characters @, [, ` and { are the direct neighbours of A-Z and a-z in ASCII, so a range
    // that is one too wide would show. The bytes 0xC4 and 0xE4 are a capital and a small umlaut in
    // Latin-1 and must stay different.
    const std::string text = "AbC-XYZ@[`{09\xc4\xe4";
    EXPECT_EQ(toLower(text), "abc-xyz@[`{09\xc4\xe4");
    EXPECT_EQ(text, "AbC-XYZ@[`{09\xc4\xe4");
}

TEST(StringConversions, ComparesIgnoringCase) {
    EXPECT_EQ(compareIgnoreCase("Check", "CHECK"), 0);
    EXPECT_EQ(compareIgnoreCase("", ""), 0);
    // "B" sorts before "a" byte by byte, but "b" after "a".
    EXPECT_EQ(signOf(compareIgnoreCase("B", "a")), 1);
    EXPECT_EQ(signOf(compareIgnoreCase("a", "B")), -1);
    // If one text is the beginning of the other, the longer one comes later.
    EXPECT_EQ(signOf(compareIgnoreCase("CHECKx", "check")), 1);
    EXPECT_EQ(signOf(compareIgnoreCase("check", "CHECKx")), -1);
}

TEST(StringConversions, EndsWithStartsWithAndContainsCompareBytesCaseSensitively) {
    struct Case {
        const char* text;
        const char* part;
        bool endsWith;
        bool startsWith;
        bool contains;
    };
    // An empty part is found in each text, even an empty one. A part longer than the text, as
    // ".dll" against "dll", must give false without the length difference dropping below zero.
    const Case cases[] = {
        {"plugin.dll", ".dll", true, false, true},
        {"plugin.DLL", ".dll", false, false, false},
        {"dll", ".dll", false, false, false},
        {".dll", ".dll", true, true, true},
        {"plugin", "", true, true, true},
        {"", "", true, true, true},
        {"", "x", false, false, false},
        {"plugin.dll.bak", ".dll", false, false, true},
        {"checkGewSt.dll", "check", false, true, true},
        {"CheckGewSt.dll", "check", false, false, false},
        {"mycheck.dll", "check", false, false, true},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(endsWith(testCase.text, testCase.part), testCase.endsWith)
            << "\"" << testCase.text << "\" ends with \"" << testCase.part << "\"";
        EXPECT_EQ(startsWith(testCase.text, testCase.part), testCase.startsWith)
            << "\"" << testCase.text << "\" starts with \"" << testCase.part << "\"";
        EXPECT_EQ(contains(testCase.text, testCase.part), testCase.contains)
            << "\"" << testCase.text << "\" contains \"" << testCase.part << "\"";
    }
}

TEST(StringConversions, SplitsFieldsKeepingEmptyOnes) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> fields;
    };
    // The separators are a set of single characters: "_-" splits at either of them, not at the
    // pair. A text with n separators gives n + 1 fields, so "_a_" has three and "" has one empty
    // field. Without separators the text stays whole.
    const Case cases[] = {
        {"", "_", {""}},
        {"Fehlertext", "_", {"Fehlertext"}},
        {"ESt_2023_A", "_", {"ESt", "2023", "A"}},
        {"a__b", "_", {"a", "", "b"}},
        {"_a_", "_", {"", "a", ""}},
        {"a_b-c", "_-", {"a", "b", "c"}},
        {"a_b", "", {"a_b"}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(splitFields(testCase.text, testCase.separators), testCase.fields)
            << "\"" << testCase.text << "\" at \"" << testCase.separators << "\"";
    }
}

// Groups digits in threes with a dot, as a German number locale would.
class GroupingPunctuation : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return '.'; }
    // "\3" is a character with the value 3, not the digit; the last group size repeats, so a
    // stream using this locale writes 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

class GroupingGlobalLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The new locale takes ownership of the facet and deletes it when it is no longer used.
        // locale::global returns the locale it replaces, which is kept for TearDown.
        previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunctuation));
    }
    // The global locale belongs to the whole process; left in place, the grouping would reach
    // tests that run later.
    void TearDown() override { std::locale::global(previous); }

    std::locale previous;
};

TEST_F(GroupingGlobalLocale, NumbersAreWrittenAndReadWithoutDigitGroups) {
    EXPECT_EQ(navu::util::toString(0), "0");
    EXPECT_EQ(navu::util::toString(-1), "-1");
    EXPECT_EQ(navu::util::toString(1234567), "1234567");
    EXPECT_EQ(navu::util::toString(INT_MIN), "-2147483648");
    EXPECT_EQ(navu::util::toString(INT_MAX), "2147483647");
    EXPECT_EQ(navu::util::toString(0u), "0");
    EXPECT_EQ(navu::util::toString(UINT_MAX), "4294967295");
    // Here the dot is the locale's group separator, so a reader that follows the locale could take
    // this for 1234. The default 5 shows that it is refused.
    EXPECT_EQ(toInteger("1.234", 5), 5);
    EXPECT_EQ(toSize("1234567"), 1234567u);
}

struct BooleanCase {
    const char* text;
    bool defaultValue;
    bool expected;
};

void PrintTo(const BooleanCase& testCase, std::ostream* stream) {
    *stream << "\"" << testCase.text << "\" default " << testCase.defaultValue;
}

class BooleanReading : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanReading, GivesTheWordOrTheDefault) {
    EXPECT_EQ(toBoolean(GetParam().text, GetParam().defaultValue), GetParam().expected);
}

// Accepted words have a default opposite to the expected value, so returning the default by
// mistake would fail. Upper and lower case do not matter, but the whole text must match: a blank,
// a line feed or an extra letter leads to the default.
INSTANTIATE_TEST_SUITE_P(
    Texts, BooleanReading,
    ::testing::Values(BooleanCase{"true", false, true}, BooleanCase{"YES", false, true}, BooleanCase{"JA", false, true},
                      BooleanCase{"OK", false, true}, BooleanCase{"1", false, true}, BooleanCase{"False", true, false},
                      BooleanCase{"no", true, false}, BooleanCase{"Nein", true, false}, BooleanCase{"0", true, false},
                      // not one of the words: the default
                      BooleanCase{"2", true, true}, BooleanCase{"2", false, false}, BooleanCase{" yes", false, false},
                      BooleanCase{"yes ", false, false}, BooleanCase{"yess", false, false},
                      BooleanCase{"nein\n", true, true}, BooleanCase{"", true, true}, BooleanCase{"", false, false},
                      BooleanCase{"01", false, false}));

struct IntegerCase {
    const char* text;
    int defaultValue;
    int expected;
};

void PrintTo(const IntegerCase& testCase, std::ostream* stream) {
    *stream << "\"" << testCase.text << "\" default " << testCase.defaultValue;
}

class IntegerReading : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerReading, GivesTheNumberOrTheDefault) {
    EXPECT_EQ(toInteger(GetParam().text, GetParam().defaultValue), GetParam().expected);
}

// One sign and any number of leading zeros are allowed; blanks, a second sign, fractions and hex
// notation are not. The limit applies to the value and not to the length, so 23 digits can still
// be 42. The smallest int is one further from zero than the largest, so -2147483648 must be read
// although 2147483648 is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerReading,
    ::testing::Values(IntegerCase{"+7", 0, 7}, IntegerCase{"-7", 0, -7}, IntegerCase{"007", 1, 7},
                      IntegerCase{"0", 1, 0}, IntegerCase{"-0", 1, 0}, IntegerCase{"2147483647", 1, INT_MAX},
                      IntegerCase{"-2147483648", 1, INT_MIN}, IntegerCase{"00000000000000000000042", 1, 42},
                      // not accepted: the default
                      IntegerCase{" 7", 1, 1}, IntegerCase{"7 ", 1, 1}, IntegerCase{"", 1, 1}, IntegerCase{"+", 1, 1},
                      IntegerCase{"-", 1, 1}, IntegerCase{"+-7", 1, 1}, IntegerCase{"--7", 1, 1},
                      IntegerCase{"1.5", 1, 1}, IntegerCase{"12abc", 1, 1}, IntegerCase{"0x10", 1, 1},
                      IntegerCase{"2147483648", 1, 1}, IntegerCase{"-2147483649", 1, 1},
                      IntegerCase{"99999999999999999999", 1, 1}));

struct SizeCase {
    const char* text;
    unsigned int defaultValue;
    unsigned int expected;
};

void PrintTo(const SizeCase& testCase, std::ostream* stream) {
    *stream << "\"" << testCase.text << "\" default " << testCase.defaultValue;
}

class SizeReading : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeReading, GivesTheNumberOrTheDefault) {
    EXPECT_EQ(toSize(GetParam().text, GetParam().defaultValue), GetParam().expected);
}

// A plain conversion to 32 bits would turn "4294967296" into 0 and "-1" into 4294967295; both must
// give the default 9 instead. A minus is accepted if nothing but zeros follow it.
INSTANTIATE_TEST_SUITE_P(
    Texts, SizeReading,
    ::testing::Values(SizeCase{"62914560", 0, 62914560u}, SizeCase{"+5", 0, 5u}, SizeCase{"0", 9, 0u},
                      SizeCase{"4294967295", 9, UINT_MAX}, SizeCase{"0004294967295", 9, UINT_MAX},
                      // zero with a sign reads as toInteger reads it
                      SizeCase{"-0", 9, 0u}, SizeCase{"-00", 9, 0u}, SizeCase{"-000", 9, 0u}, SizeCase{"+0", 9, 0u},
                      // not accepted: the default, never a wrapped number
                      SizeCase{"1.5", 9, 9u}, SizeCase{"-1", 9, 9u}, SizeCase{"-01", 9, 9u}, SizeCase{"-", 9, 9u},
                      SizeCase{"4294967296", 9, 9u}, SizeCase{"18446744073709551615", 9, 9u}, SizeCase{"+", 9, 9u},
                      SizeCase{"", 9, 9u}, SizeCase{" 5", 9, 9u}, SizeCase{"5 MB", 9, 9u}));

// Takes a plain function pointer, to which the lambdas below convert because they capture nothing.
// The exception must name std::string as its source and the requested type as its target.
// Exceptions of other types are not caught here.
void expectConversionError(void (*read)(const std::string&), const std::string& text, const std::type_info& target) {
    try {
        read(text);
        ADD_FAILURE() << "\"" << text << "\" was accepted";
    } catch (const boost::bad_lexical_cast& error) {
        EXPECT_TRUE(error.source_type() == typeid(std::string)) << text;
        EXPECT_TRUE(error.target_type() == target) << text;
    }
}

TEST(StringConversions, ThrowingReadersReportSourceAndTargetType) {
    EXPECT_TRUE(toBoolean("Ja"));
    EXPECT_FALSE(toBoolean("NO"));
    EXPECT_EQ(toInteger("-12"), -12);
    EXPECT_EQ(toSize("12"), 12u);
    EXPECT_EQ(toSize("-0"), 0u);

    for (const char* text : {"", "2", "yes!"}) {
        // The lambda selects the form without a default and drops the result, since the exception
        // is what counts.
        expectConversionError([](const std::string& value) { toBoolean(value); }, text, typeid(bool));
    }
    for (const char* text : {"", "a", "+", "12 ", "2147483648"}) {
        expectConversionError([](const std::string& value) { toInteger(value); }, text, typeid(int));
    }
    for (const char* text : {"", "-1", "-", "4294967296", "0x1"}) {
        // The target is unsigned int, the type toSize returns.
        expectConversionError([](const std::string& value) { toSize(value); }, text, typeid(unsigned int));
    }
}

}  // namespace
