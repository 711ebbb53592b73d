#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "util/NavuVersion.h"

using navu::util::NavuVersion;

namespace {

// The components can be longer than the printed text: "1.2.3.4.5" keeps five numbers but prints
// four.
struct ParseCase {
    const char* text;
    bool valid;
    std::vector<std::int16_t> components;
    const char* printed;
};

void PrintTo(const ParseCase& testCase, std::ostream* stream) {
    *stream << "\"" << testCase.text << "\"";
}

class NavuVersionParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(NavuVersionParsing, ReadsComponentsValidityAndText) {
    const ParseCase& expected = GetParam();
    const NavuVersion fromString{std::string(expected.text)};
    const NavuVersion fromCharacters{expected.text};
    // Both constructors, from std::string and from a character pointer, must give the same result
    // for each text.
    for (const NavuVersion* version : {&fromString, &fromCharacters}) {
        EXPECT_EQ(version->isValid(), expected.valid);
        EXPECT_EQ(version->getComponents(), expected.components);
        EXPECT_EQ(version->toString(), expected.printed);
    }
}

// Four numbers make a version valid; missing ones are filled with zeros. A number above 32767 ends
// the reading: "1.40000.3.4" keeps the 1, drops the 3 and 4 as well, and is not valid. As a fifth
// number it does no harm, since four have been read by then. Leading zeros do not count towards
// the size, and a minus is just a separator. The text is empty if the first four numbers are zero,
// even in "0.0.0.0.7".
INSTANTIATE_TEST_SUITE_P(
    Texts, NavuVersionParsing,
    ::testing::Values(ParseCase{"22.0.0.0", true, {22, 0, 0, 0}, "22, 0, 0, 0"},
                      ParseCase{"23, 2, 12, 0", true, {23, 2, 12, 0}, "23, 2, 12, 0"},
                      ParseCase{"1.2.3", false, {1, 2, 3, 0}, "1, 2, 3, 0"},
                      ParseCase{"1.2.3.4.5", true, {1, 2, 3, 4, 5}, "1, 2, 3, 4"},
                      ParseCase{"", false, {0, 0, 0, 0}, ""}, ParseCase{"0.0.0.0", true, {0, 0, 0, 0}, ""},
                      ParseCase{"0.0.0.0.7", true, {0, 0, 0, 0, 7}, ""},
                      ParseCase{"-1.2.3.4", true, {1, 2, 3, 4}, "1, 2, 3, 4"},
                      ParseCase{"Version 1.2.3.4", true, {1, 2, 3, 4}, "1, 2, 3, 4"},
                      ParseCase{"1..2...3.4.", true, {1, 2, 3, 4}, "1, 2, 3, 4"},
                      ParseCase{"007.08.0009.10", true, {7, 8, 9, 10}, "7, 8, 9, 10"},
                      ParseCase{"1.2.3.32767", true, {1, 2, 3, 32767}, "1, 2, 3, 32767"},
                      ParseCase{"1.2.3.32768", false, {1, 2, 3, 0}, "1, 2, 3, 0"},
                      ParseCase{"1.40000.3.4", false, {1, 0, 0, 0}, "1, 0, 0, 0"},
                      ParseCase{"1.2.3.4.99999999999999999999", true, {1, 2, 3, 4}, "1, 2, 3, 4"},
                      ParseCase{"0000000000000000000005.1.1.1", true, {5, 1, 1, 1}, "5, 1, 1, 1"}));

TEST(NavuVersion, DefaultIsFourZerosAndNotValid) {
    const NavuVersion version;
    EXPECT_FALSE(version.isValid());
    EXPECT_EQ(version.getComponents(), (std::vector<std::int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(version.toString(), "");
    EXPECT_EQ(version, NavuVersion(""));
}

TEST(NavuVersion, NullCharacterPointerReadsAsEmptyText) {
    // Constructing a std::string from a null pointer is undefined behaviour, so this constructor
    // has to deal with null before any such conversion.
    const NavuVersion version(static_cast<const char*>(nullptr));
    EXPECT_FALSE(version.isValid());
    EXPECT_EQ(version.getComponents(), (std::vector<std::int16_t>{0, 0, 0, 0}));
}

struct OrderCase {
    const char* lower;
    const char* higher;
};

void PrintTo(const OrderCase& testCase, std::ostream* stream) {
    *stream << "\"" << testCase.lower << "\" < \"" << testCase.higher << "\"";
}

class NavuVersionOrder : public ::testing::TestWithParam<OrderCase> {};

// Asks each operator in both directions, so one that contradicts the others fails even if
// operator< is right.
TEST_P(NavuVersionOrder, AllSixOperatorsAgree) {
    const NavuVersion lower(GetParam().lower);
    const NavuVersion higher(GetParam().higher);
    EXPECT_TRUE(lower < higher);
    EXPECT_TRUE(lower <= higher);
    EXPECT_TRUE(lower != higher);
    EXPECT_FALSE(lower == higher);
    EXPECT_FALSE(lower > higher);
    EXPECT_FALSE(lower >= higher);
    EXPECT_TRUE(higher > lower);
    EXPECT_TRUE(higher >= lower);
    EXPECT_FALSE(higher < lower);
    EXPECT_FALSE(higher <= lower);
}

INSTANTIATE_TEST_SUITE_P(Pairs, NavuVersionOrder,
                         ::testing::Values(OrderCase{"9.9.9.9", "10.0.0.0"}, OrderCase{"22.0.0.0", "22.0.0.1"},
                                           OrderCase{"1.2.3", "1.2.3.1"}, OrderCase{"1.9.0.0", "2.0.0.0"},
                                           OrderCase{"22.0.0.0", "23, 2, 12, 0"}, OrderCase{"", "0.0.0.1"},
                                           OrderCase{"1.2.3.32766", "1.2.3.32767"}));

struct EqualCase {
    const char* first;
    const char* second;
};

void PrintTo(const EqualCase& testCase, std::ostream* stream) {
    *stream << "\"" << testCase.first << "\" == \"" << testCase.second << "\"";
}

class NavuVersionEquality : public ::testing::TestWithParam<EqualCase> {};

TEST_P(NavuVersionEquality, ComparesEqualWhateverTheValidity) {
    const NavuVersion first(GetParam().first);
    const NavuVersion second(GetParam().second);
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first != second);
    EXPECT_FALSE(first < second);
    EXPECT_TRUE(first <= second);
    EXPECT_FALSE(first > second);
    EXPECT_TRUE(first >= second);
}

INSTANTIATE_TEST_SUITE_P(Pairs, NavuVersionEquality,
                         ::testing::Values(EqualCase{"1.2.3", "1.2.3.0"}, EqualCase{"1.2.3.4.5", "1.2.3.4"},
                                           EqualCase{"22.0.0.0", "22, 0, 0, 0"}, EqualCase{"", "0.0.0.0"},
                                           EqualCase{"1.2.3.32768", "1.2.3"}));

TEST(NavuVersion, StreamsItsText) {
    std::ostringstream stream;
    // The brackets make it visible that a version of zeros adds no characters to the stream.
    stream << "[" << NavuVersion("1.2.3.4") << "][" << NavuVersion("0.0.0.0") << "]";
    EXPECT_EQ(stream.str(), "[1, 2, 3, 4][]");
}

TEST(NavuVersion, BuildConstants) {
    // The expected texts are literals, so a change of the library's version numbers has to be
    // repeated in this test.
    EXPECT_EQ(navu::util::getCoreVersionText(), "23, 2, 12, 0");
    EXPECT_EQ(navu::util::getCoreFileVersionText(), "2015, 12, 13, 0");
    EXPECT_EQ(navu::util::getMinPluginVersion(), "22.0.0.0");
    // Equal addresses show that each call returns a reference to the same string, so callers may
    // keep it.
    EXPECT_EQ(&navu::util::getMinPluginVersion(), &navu::util::getMinPluginVersion());

    // getCoreVersion hands over a new object that the caller must delete. If two calls returned
    // the same one, these two pointers would delete it twice.
    const std::unique_ptr<NavuVersion> core(navu::util::getCoreVersion());
    const std::unique_ptr<NavuVersion> another(navu::util::getCoreVersion());
    EXPECT_NE(core.get(), another.get());
    EXPECT_TRUE(core->isValid());
    EXPECT_EQ(core->getComponents(), (std::vector<std::int16_t>{23, 2, 12, 0}));
    EXPECT_EQ(core->toString(), "23, 2, 12, 0");
    EXPECT_TRUE(NavuVersion(navu::util::getMinPluginVersion()) < *core);
}

}  // namespace
