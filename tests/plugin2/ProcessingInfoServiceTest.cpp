/*
 * Checks how ProcessingInfoService turns a table of text lists into typed answers and when it
 * falls back to a default. TableProcessingInfo fills that table, while ZeroProcessingInfo replaces
 * the two basic lookups to show that the typed ones are built on them. The list from allProperties
 * drives the tests of defaults, keys and vtable order; reading and answerText turn each return
 * type into text so that one list can hold them all. The value cases and the direct lookup tests
 * then cover odd or missing values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "plugin2/ProcessingInfoService.h"

using navu::plugin2::ProcessingInfoService;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Values = std::vector<std::string>;

// Fills the table as a module building on the class would.
class TableProcessingInfo : public ProcessingInfoService {
public:
    // Replaces the whole list stored under the key and returns the object, so that calls can be
    // chained.
    TableProcessingInfo& set(const std::string& key, const Values& values) {
        valueTable()[key] = values;
        return *this;
    }
};

// Answers "0" for every key, as a derived class that reads another source.
class ZeroProcessingInfo : public ProcessingInfoService {
public:
    // Succeeds without looking at the table, so a caller that gets anything but "0" has not come
    // through this lookup.
    bool getValue(const std::string&, std::string& value) const override {
        value = "0";
        return true;
    }
    bool getValues(const std::string&, Values& values) const override {
        values = {"0", "1"};
        return true;
    }
};

// These overloads must stand above reading. They take built-in and standard library types, for
// which argument-dependent lookup would not find an overload declared after the template.
std::string answerText(bool answer) {
    return answer ? "true" : "false";
}

std::string answerText(unsigned int answer) {
    return std::to_string(answer);
}

// The quotes keep the text "0" apart from the number 0 and make an empty text visible as a pair of
// quotes.
std::string answerText(const std::string& answer) {
    return "\"" + answer + "\"";
}

std::string answerText(const Values& answer) {
    std::string text = "[";
    for (const std::string& value : answer) {
        // The text starts as "[", so a length of 1 means that no value has been added yet and no
        // comma is due. The values "b" and "" give ["b",""].
        text += (text.size() > 1 ? "," : "") + answerText(value);
    }
    return text + "]";
}

// The return type is deduced from the member pointer and selects the answerText overload. A call
// through the pointer is still virtual, so an override in a derived class is the one that runs. A
// property with another return type needs its own overload first.
template <typename Answer>
std::function<std::string(const ProcessingInfoService&)> reading(Answer (ProcessingInfoService::*property)() const) {
    return [property](const ProcessingInfoService& service) { return answerText((service.*property)()); };
}

#if defined(__GNUC__) && !defined(__arm__) && !defined(__aarch64__)
// The Itanium C++ ABI encodes a pointer to a virtual member function as 1
// plus the byte offset of its vtable entry.
template <typename MemberFunction>
std::size_t vtableEntryOf(MemberFunction function) {
    // The pointer consists of two words, the function part and an adjustment of the object
    // address. The ARM targets are left out above because their ABI marks a virtual function in
    // the second word instead of the first.
    static_assert(sizeof(MemberFunction) == 2 * sizeof(std::ptrdiff_t), "not an Itanium member function pointer");
    std::ptrdiff_t words[2];
    // Copying the bytes avoids reading the member pointer through an unrelated type. With 8-byte
    // pointers, a first word of 17 gives (17 - 1) / 8 = 2, the entry of getValue.
    std::memcpy(words, &function, sizeof words);
    return static_cast<std::size_t>(words[0] - 1) / sizeof(void*);
}
#define NAVU_HAS_VTABLE_ENTRIES 1
#else
// Keeps allProperties compiling where the encoding is a different one. The 0 is not compared with
// anything, because the test that reads it is left out there.
template <typename MemberFunction>
std::size_t vtableEntryOf(MemberFunction) {
    return 0;
}
#endif

// The macro below fills this aggregate by position, so a change to the order of the members has to
// be made there as well.
struct Property {
    const char* key;
    // Slot as the contract counts it: the destructor is slot 0.
    std::size_t slot;
    std::size_t vtableEntry;
    std::function<std::string(const ProcessingInfoService&)> read;
    // Written the way answerText prints it, so text answers carry quotes and lists carry brackets.
    std::string defaultAnswer;
    // A value of the key and what the property answers for it.
    Values values;
    std::string answer;
};

// The key is made from the method name itself, so a row cannot pair a method with another key. The
// preprocessor splits arguments at commas even inside braces, which is why a list with two values
// needs round brackets around it in the rows below.
#define NAVU_PROPERTY(name, slot, defaultAnswer, values, answer)                                         \
    Property {                                                                                           \
#name, slot, vtableEntryOf(&ProcessingInfoService::name), reading(&ProcessingInfoService::name), \
            defaultAnswer, values, answer                                                                \
    }

const Values kJa{"ja"};
const Values kNein{"nein"};

// Has one row for each slot from 8 to 36. A new virtual property needs a row here, or the tests
// that loop over this list pass without it.
std::vector<Property> allProperties() {
    // The two size defaults are 60 * 1024 * 1024 = 62914560 and 15 * 1024 * 1024 = 15728640. Each
    // boolean row sets the opposite of its default, because a value equal to the default would not
    // show that the key was read. The row for verfahren sets two values and expects only the
    // first.
    return {
        NAVU_PROPERTY(maxInputSize, 8, "62914560", Values{"1024"}, "1024"),
        NAVU_PROPERTY(maxCompressedSize, 9, "15728640", Values{"2048"}, "2048"),
        NAVU_PROPERTY(validateXmlFull, 10, "false", kJa, "true"),
        NAVU_PROPERTY(validateXmlBasic, 11, "true", kNein, "false"),
        NAVU_PROPERTY(continueAfterReadError, 12, "false", kJa, "true"),
        NAVU_PROPERTY(allowNavuCheckXml, 13, "true", kNein, "false"),
        NAVU_PROPERTY(allowNonAuthenticatedTransmission, 14, "true", kNein, "false"),
        NAVU_PROPERTY(allowAuthenticatedTransmission, 15, "true", kNein, "false"),
        NAVU_PROPERTY(allowedHersteller, 16, "[]", (Values{"H1", "H2"}), "[\"H1\",\"H2\"]"),
        NAVU_PROPERTY(transformNutzdaten, 17, "false", kJa, "true"),
        NAVU_PROPERTY(forceNoPreviewIfTransmitting, 18, "false", kJa, "true"),
        NAVU_PROPERTY(allowFirstPagePrinting, 19, "false", kJa, "true"),
        NAVU_PROPERTY(forcePrintForSendNoSig, 20, "false", kJa, "true"),
        NAVU_PROPERTY(allowPrinting, 21, "true", kNein, "false"),
        NAVU_PROPERTY(requireTransferHandle, 22, "false", kJa, "true"),
        NAVU_PROPERTY(allowPartialAuthenticatedTransmission, 23, "false", kJa, "true"),
        NAVU_PROPERTY(allowEchtfall, 24, "true", kNein, "false"),
        NAVU_PROPERTY(allowAbrufcode, 25, "false", kJa, "true"),
        NAVU_PROPERTY(verfahren, 26, "\"\"", (Values{"ESt", "USt"}), "\"ESt\""),
        NAVU_PROPERTY(datenArt, 27, "\"\"", Values{"Steuererklaerung"}, "\"Steuererklaerung\""),
        NAVU_PROPERTY(allowPartialAuthenticatedOfflineTransmission, 28, "false", kJa, "true"),
        NAVU_PROPERTY(allowAuthenticatedOfflineTransmission, 29, "false", kJa, "true"),
        NAVU_PROPERTY(isBetaVersion, 30, "true", kNein, "false"),
        NAVU_PROPERTY(allowTransportSchluessel, 31, "true", kNein, "false"),
        NAVU_PROPERTY(allowOrganisationCertificateWithStickOrCard, 32, "false", kJa, "true"),
        NAVU_PROPERTY(requireCertificateIdNrRegistration, 33, "false", kJa, "true"),
        NAVU_PROPERTY(requireOrganisationCertificate, 34, "false", kJa, "true"),
        NAVU_PROPERTY(requireCertificateCard, 35, "false", kJa, "true"),
        NAVU_PROPERTY(allowPruefeHinweise, 36, "false", kJa, "true"),
    };
}

#undef NAVU_PROPERTY

std::string withFirstLetterSwapped(std::string key) {
    // The cast is needed because islower and toupper are undefined for negative char values. The
    // key must not be empty. It is taken by value, so the caller's text stays as it is.
    const auto first = static_cast<unsigned char>(key[0]);
    key[0] = static_cast<char>(std::islower(first) ? std::toupper(first) : std::tolower(first));
    return key;
}

TEST(ProcessingInfoProperties, EmptyTableGivesEveryDefault) {
    const TableProcessingInfo service;
    for (const Property& property : allProperties()) {
        EXPECT_EQ(property.read(service), property.defaultAnswer) << property.key;
    }
}

TEST(ProcessingInfoProperties, EachReadsTheKeySpelledLikeIt) {
    for (const Property& property : allProperties()) {
        // A new table for each row keeps the keys of earlier rows from answering for later ones.
        TableProcessingInfo service;
        service.set(property.key, property.values);
        EXPECT_EQ(property.read(service), property.answer) << property.key;
        // Every other property still answers its default.
        for (const Property& other : allProperties()) {
            // The keys are compared as pointers, not as text. Both lists take them from the same
            // literals in allProperties.
            if (other.key != property.key) {
                EXPECT_EQ(other.read(service), other.defaultAnswer) << other.key << " with " << property.key << " set";
            }
        }
    }
}

TEST(ProcessingInfoProperties, KeysAreCaseSensitive) {
    for (const Property& property : allProperties()) {
        TableProcessingInfo service;
        // The value is stored under "MaxInputSize", for example, so maxInputSize must still answer
        // 62914560 and not 1024.
        service.set(withFirstLetterSwapped(property.key), property.values);
        EXPECT_EQ(property.read(service), property.defaultAnswer) << property.key;
    }
}

#if defined(NAVU_HAS_VTABLE_ENTRIES)
// Code compiled against the class calls a virtual method by its position in the vtable. Moving a
// declaration or inserting one in between would send modules that were not rebuilt to the wrong
// method, so this test fixes the order.
TEST(ProcessingInfoProperties, SlotOrderFollowsTheLookups) {
    // The destructor takes two vtable entries under this ABI, so slot n >= 1
    // sits in entry n + 1.
    EXPECT_EQ(vtableEntryOf(&ProcessingInfoService::getValue), 2u);
    EXPECT_EQ(vtableEntryOf(&ProcessingInfoService::getValues), 3u);
    EXPECT_EQ(vtableEntryOf(&ProcessingInfoService::getInteger), 4u);
    EXPECT_EQ(vtableEntryOf(&ProcessingInfoService::getBoolean), 5u);
    EXPECT_EQ(vtableEntryOf(&ProcessingInfoService::getString), 6u);
    EXPECT_EQ(vtableEntryOf(&ProcessingInfoService::getStringVector), 7u);
    EXPECT_EQ(vtableEntryOf(&ProcessingInfoService::getSize), 8u);
    // The seven lookups above fill slots 1 to 7, so the properties begin at slot 8. For
    // maxInputSize that means entry 9, directly after getSize in entry 8.
    for (const Property& property : allProperties()) {
        EXPECT_EQ(property.vtableEntry, property.slot + 1) << property.key;
    }
}
#endif

// One key at a time, with the answer of the property reading it.
struct ValueCase {
    // Becomes part of the gtest name, so it has to be unique among the cases and may hold only
    // letters and digits.
    const char* name;
    const char* key;
    Values values;
    std::function<std::string(const ProcessingInfoService&)> read;
    std::string answer;
};

// gtest finds this function through the namespace of ValueCase and uses it in its output. Without
// it the parameter would be printed as raw bytes.
void PrintTo(const ValueCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class ProcessingInfoValues : public ::testing::TestWithParam<ValueCase> {};

// In the boolean cases the default of allowPrinting is true. "NEIN" giving false therefore shows
// that the case of a value does not matter, unlike that of a key, while "vielleicht" falls back to
// true. For a list, every value counts, including empty ones, and the order is kept.
TEST_P(ProcessingInfoValues, AnswersAsTheReaderReadsTheFirstValue) {
    TableProcessingInfo service;
    service.set(GetParam().key, GetParam().values);
    EXPECT_EQ(GetParam().read(service), GetParam().answer);
}

// A size must be a number as a whole: a trailing blank or a unit gives the default 62914560
// instead of the leading digits. "-00" is read as 0 but "-1" is refused. 4294967296 is 2 to the
// power of 32, one more than 32 unsigned bits can hold, and also gives the default. With "x" and
// "5" the unreadable first value decides, and the second is not tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessingInfoValues,
    ::testing::Values(
        ValueCase{"SizeDigits", "maxInputSize", {"007"}, reading(&ProcessingInfoService::maxInputSize), "7"},
        ValueCase{
            "SizeWithBlank", "maxInputSize", {"1024 "}, reading(&ProcessingInfoService::maxInputSize), "62914560"},
        ValueCase{"SizeWithUnit", "maxInputSize", {"60MB"}, reading(&ProcessingInfoService::maxInputSize), "62914560"},
        ValueCase{"SizeNegativeZero", "maxInputSize", {"-00"}, reading(&ProcessingInfoService::maxInputSize), "0"},
        ValueCase{"SizeNegative", "maxInputSize", {"-1"}, reading(&ProcessingInfoService::maxInputSize), "62914560"},
        ValueCase{
            "SizeTooLarge", "maxInputSize", {"4294967296"}, reading(&ProcessingInfoService::maxInputSize), "62914560"},
        ValueCase{"SizeEmptyList", "maxInputSize", {}, reading(&ProcessingInfoService::maxInputSize), "62914560"},
        ValueCase{"SizeOnlyFirstCounts",
                  "maxInputSize",
                  {"x", "5"},
                  reading(&ProcessingInfoService::maxInputSize),
                  "62914560"},
        ValueCase{
            "BooleanInCapitals", "allowPrinting", {"NEIN"}, reading(&ProcessingInfoService::allowPrinting), "false"},
        ValueCase{"BooleanUnknownWord",
                  "allowPrinting",
                  {"vielleicht"},
                  reading(&ProcessingInfoService::allowPrinting),
                  "true"},
        ValueCase{"BooleanOnlyFirstCounts",
                  "allowPrinting",
                  {"0", "1"},
                  reading(&ProcessingInfoService::allowPrinting),
                  "false"},
        ValueCase{"BooleanEmptyList", "allowPrinting", {}, reading(&ProcessingInfoService::allowPrinting), "true"},
        ValueCase{"ListEmpty", "allowedHersteller", {}, reading(&ProcessingInfoService::allowedHersteller), "[]"},
        ValueCase{"ListKeepsOrderAndEmptyValues",
                  "allowedHersteller",
                  {"b", "", "a"},
                  reading(&ProcessingInfoService::allowedHersteller),
                  "[\"b\",\"\",\"a\"]"},
        ValueCase{"TextEmptyList", "verfahren", {}, reading(&ProcessingInfoService::verfahren), "\"\""},
        ValueCase{"TextEmptyValue", "verfahren", {"", "ESt"}, reading(&ProcessingInfoService::verfahren), "\"\""}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(ProcessingInfoLookups, MissingKeyOrEmptyListLeavesTheCallersVariable) {
    TableProcessingInfo service;
    service.set("verfahren", {}).set("datenArt", {"A", "B"});
    // The start values show whether a failing lookup writes to its output. They are checked after
    // all three failing calls, so a write by one of them would be seen.
    std::string value = "unchanged";
    Values values{"unchanged"};

    EXPECT_FALSE(service.getValue("absent", value));
    EXPECT_FALSE(service.getValues("absent", values));
    EXPECT_FALSE(service.getValue("verfahren", value));
    EXPECT_EQ(value, "unchanged");
    EXPECT_THAT(values, ElementsAre("unchanged"));

    // An empty list counts as found here and overwrites the caller's vector, whereas getValue
    // fails for the same key because there is no first value to return.
    EXPECT_TRUE(service.getValues("verfahren", values));
    EXPECT_THAT(values, IsEmpty());
    EXPECT_TRUE(service.getValue("datenArt", value));
    EXPECT_EQ(value, "A");
    EXPECT_TRUE(service.getValues("datenArt", values));
    EXPECT_THAT(values, ElementsAre("A", "B"));
}

TEST(ProcessingInfoLookups, TypedLookupsUseTheCallersDefault) {
    TableProcessingInfo service;
    // One key for each kind of trouble: a negative number, a text that is no number, a list
    // without values and a word for true. The key "absent" is left unset on purpose.
    service.set("number", {"-42"}).set("bad", {"4 2"}).set("none", {}).set("flag", {"Ok"});

    EXPECT_EQ(service.getInteger("number", 7), -42);
    EXPECT_EQ(service.getInteger("bad", 7), 7);
    EXPECT_EQ(service.getInteger("none", 7), 7);
    EXPECT_EQ(service.getInteger("absent", 7), 7);
    // The same "-42" that getInteger accepts is refused as a size, so the caller's 7 comes back.
    EXPECT_EQ(service.getSize("number", 7u), 7u);
    // The default is false, so a true answer can only come from the stored "Ok".
    EXPECT_TRUE(service.getBoolean("flag", false));
    EXPECT_FALSE(service.getBoolean("number", false));
    EXPECT_EQ(service.getString("none", "fallback"), "fallback");
    EXPECT_EQ(service.getString("bad", "fallback"), "4 2");
    // getString falls back to the default for an empty list, but getStringVector takes the empty
    // list as the answer and uses the default only when the key is missing.
    EXPECT_THAT(service.getStringVector("none", {"fallback"}), IsEmpty());
    EXPECT_THAT(service.getStringVector("absent", {"fallback"}), ElementsAre("fallback"));
}

TEST(ProcessingInfoLookups, OverriddenLookupsAnswerEveryProperty) {
    // The table is empty, so a property that read it directly would answer its default, such as
    // 62914560 or true. The answers 0 and false come from the overrides instead.
    const ZeroProcessingInfo service;
    EXPECT_EQ(service.maxInputSize(), 0u);
    EXPECT_FALSE(service.allowPrinting());
    EXPECT_FALSE(service.isBetaVersion());
    EXPECT_EQ(service.verfahren(), "0");
    // Two values show that lists come from getValues, since getValue supplies only "0".
    EXPECT_THAT(service.allowedHersteller(), ElementsAre("0", "1"));
    EXPECT_EQ(service.getInteger("any", 5), 0);
}

TEST(ProcessingInfoLookups, CopiesHoldTheirOwnTable) {
    TableProcessingInfo original;
    original.set("verfahren", {"ESt"});
    TableProcessingInfo copy(original);
    TableProcessingInfo assigned;
    // This entry must be gone after the assignment, which shows that the table is replaced and not
    // merged.
    assigned.set("datenArt", {"old"});
    assigned = original;

    // The change comes after both copies were made. If they shared a table with the original, they
    // would now answer "USt" as well.
    original.set("verfahren", {"USt"});
    EXPECT_EQ(copy.verfahren(), "ESt");
    EXPECT_EQ(assigned.verfahren(), "ESt");
    EXPECT_EQ(assigned.datenArt(), "");
    EXPECT_EQ(original.verfahren(), "USt");
}

}  // namespace
