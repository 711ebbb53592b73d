// The competence check: the same answers as a plain case-insensitive
// whole-key match of the engine, bounded work and stack for any key and any
// pattern, and refusal of patterns the engine would match out of bounds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/xpressive/xpressive_dynamic.hpp>

#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/detail/CompetencePattern.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SmallStackThread.h"

using navu::plugin2::RegexPluginServiceDescription;
using navu::plugin2::detail::competenceCheckStack;
using navu::plugin2::detail::CompetenceOutcome;
using navu::plugin2::detail::CompetencePattern;
using navu::plugin2::detail::maxServiceKeyLength;
using navutest::LogCapture;
using navutest::LogLine;
using ::testing::ElementsAre;
using namespace navu::plugin2::iface;

namespace {

namespace xpressive = boost::xpressive;

// A thread stack that holds what one check may use, what it may run past its
// bound until the next look at the stack, and the test's own frames; too
// small for the runaway patterns below without the bound.
constexpr std::size_t runawayThreadStack = 2 * competenceCheckStack + std::size_t{256} * 1024;

bool engineMatches(const std::string& pattern, const std::string& key) {
    const xpressive::sregex plain = xpressive::sregex::compile(pattern, xpressive::regex_constants::icase);
    return xpressive::regex_match(key, plain);
}

const std::string abandonedMessage(const std::string& pattern) {
    return "Die Kompetenzpruefung mit dem Muster \"" + pattern +
           "\" des Plugins \"\" ueberschreitet ihre Grenzen und wird abgebrochen; der Service wird nicht mehr "
           "geprueft.";
}

// Pattern shapes around the literal beginning that lets a check skip the
// engine, each with keys on both sides of the answer.
struct ShapeCase {
    const char* name;
    const char* pattern;
    std::vector<std::string> keys;
};

void PrintTo(const ShapeCase& shape, std::ostream* stream) {
    *stream << shape.name;
}

const ShapeCase shapeCases[] = {
    {"literal", "abc", {"abc", "ABC", "abcd", "xabc", "ab", ""}},
    {"prefixDotStar", "ESt_.*", {"est_", "ESt_a\nb", "ESt", "xESt_"}},
    {"dotStar", ".*", {"", "a\nb"}},
    {"prefixDotPlus", "ESt_.+", {"ESt_", "ESt_1"}},
    {"starAfterLiteral", "abc*", {"ab", "abccc", "abd", "a"}},
    {"plusAfterLiteral", "abc+", {"abc", "ab", "abcc"}},
    {"optionalAfterLiteral", "abc?", {"ab", "abc", "abcc"}},
    {"rangeAfterLiteral", "abc{0,2}", {"ab", "abcc", "abccc"}},
    {"countAfterLiteral", "abc{2}", {"abcc", "abc", "ab"}},
    {"lazyAfterLiteral", "abc*?d", {"abd", "abcccd", "abc"}},
    {"alternationOfLiterals", "ESt_2025|ESt_2024", {"ESt_2024", "est_2025", "ESt_2023"}},
    {"alternationOfPrefixes", "ESt_.*|Gew_.*", {"Gew_1", "gew_", "Kst_1"}},
    {"alternationAfterGroup", "ab(c|d)|xy", {"xy", "abd", "abe"}},
    {"barInClass", "ab[|]c", {"ab|c", "abc"}},
    {"escapedDot", "ab\\.c", {"ab.c", "abxc"}},
    {"escapeClass", "ab\\d+", {"ab12", "ab", "abx"}},
    {"hexEscape", "a\\x62c", {"abc", "ABC", "axc"}},
    {"wordClassFirst", "\\w+_2025", {"ESt_2025", "_2025", "2025"}},
    {"classFirst", "[Ee]St_.*", {"eSt_1", "ESt_", "XSt_"}},
    {"rangeInAnyCase", "ab[x-z]+", {"abY", "ABxZ", "abw"}},
    {"negatedRangeInAnyCase", "ab[^x-z]", {"abY", "abW", "ab_"}},
    {"anchors", "^ESt_.*$", {"ESt_1", "est_", "xESt_"}},
    {"endAnchor", "ESt$", {"ESt", "est", "ESt\n"}},
    {"wordBoundary", "ESt_\\b.*", {"ESt_a", "ESt_"}},
    {"groupFirst", "(ESt)_.*", {"est_1", "ESt", "Gew_1"}},
    {"optionalGroupFirst", "(?:ESt)?_.*", {"_1", "ESt_1", "Est"}},
    {"lookahead", "ESt_(?=2025).*", {"ESt_2025", "ESt_2024"}},
    {"groupedRepeat", "ESt_(\\w|-)*", {"ESt_a-b", "ESt_a b", "ESt_"}},
    {"dotInside", "a.b", {"a\nb", "a.b", "ab"}},
    {"caseOnInGroup", "ab(?i:C)", {"abc", "ABC"}},
    {"caseOffFirst", "(?-i)abc", {"abc", "ABC"}},
    {"caseOffLater", "ab(?-i)C", {"ABC", "abc", "abC"}},
    {"empty", "", {"", "a"}},
};

class LiteralBeginning : public ::testing::TestWithParam<ShapeCase> {};

INSTANTIATE_TEST_SUITE_P(Shapes, LiteralBeginning, ::testing::ValuesIn(shapeCases));

TEST_P(LiteralBeginning, NeverRejectsAKeyTheEngineAccepts) {
    const ShapeCase& shape = GetParam();
    const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", shape.pattern, "");
    for (const std::string& key : shape.keys) {
        EXPECT_EQ(description.checkCompetence(key), engineMatches(shape.pattern, key))
            << shape.pattern << " / \"" << key << "\"";
    }
}

TEST(CompetenceCheck, KeepsTheAnswerOfTheEngineForKeysUpToTheBound) {
    const std::string longKey = "ESt_" + std::string(maxServiceKeyLength - 4, 'a');
    for (const char* pattern : {"ESt_(\\w|-)*", "ESt_.*", "(.)*", "ESt_(a|b)*", ".*_.*_.*", "(\\w+_?)+"}) {
        const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", pattern, "");
        for (const std::string& key : {longKey, longKey + "!", std::string("ESt_a_b_c")}) {
            if (key.size() > maxServiceKeyLength) {
                continue;
            }
            EXPECT_EQ(description.checkCompetence(key), engineMatches(pattern, key)) << pattern << " / " << key;
        }
    }
}

// Folds '-' as '_' and letters as the classic locale does.
class DashAsUnderscore : public std::ctype<char> {
protected:
    char do_tolower(char character) const override {
        return character == '-' ? '_' : std::ctype<char>::do_tolower(character);
    }
    const char* do_tolower(char* begin, const char* end) const override {
        for (; begin != end; ++begin) {
            *begin = do_tolower(*begin);
        }
        return end;
    }
};

TEST(CompetenceCheck, FoldsAsTheGlobalLocaleDidWhenTheDescriptionWasMade) {
    struct Made {
        const char* locale;
        std::unique_ptr<RegexPluginServiceDescription> decidedByPrefix;
        std::unique_ptr<RegexPluginServiceDescription> matchedByEngine;
    };
    std::vector<Made> made;
    const auto make = [&made](const char* locale) {
        made.push_back({locale,
                        std::make_unique<RegexPluginServiceDescription>(NAVU_SELECTLIST_SERVICE, "f", "ESt_.*", ""),
                        std::make_unique<RegexPluginServiceDescription>(NAVU_SELECTLIST_SERVICE, "f", "ESt_\\d", "")});
    };
    make("classic");
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DashAsUnderscore));
    make("dash as underscore");
    std::locale::global(previous);
    make("classic again");

    for (const Made& descriptions : made) {
        const bool folds = descriptions.locale == std::string("dash as underscore");
        EXPECT_EQ(descriptions.decidedByPrefix->checkCompetence("est-1"), folds) << descriptions.locale;
        EXPECT_EQ(descriptions.matchedByEngine->checkCompetence("est-1"), folds) << descriptions.locale;
        EXPECT_TRUE(descriptions.decidedByPrefix->checkCompetence("est_1")) << descriptions.locale;
        EXPECT_TRUE(descriptions.matchedByEngine->checkCompetence("est_1")) << descriptions.locale;
    }
}

// Patterns whose match the engine would take seconds or much of the stack
// for; each is abandoned on a thread with no more stack than a check may use.
struct RunawayCase {
    const char* name;
    const char* pattern;
    std::string key;
};

void PrintTo(const RunawayCase& runaway, std::ostream* stream) {
    *stream << runaway.name;
}

const RunawayCase runawayCases[] = {
    {"wordRepeatBeforeLiteral", "(\\w+_?)*2025", "ESt_" + std::string(36, 'a')},
    {"overlappingAlternation", "(a|aa)*b", std::string(60, 'a')},
    {"nestedDotRepeat", "(.+)+.{2}!", std::string(40, 'x')},
    {"manyDotRepeats", ".*.*.*.*.*.*.{3}!", std::string(200, 'x')},
    {"deeplyNestedDotGroup", "((((((((((((((((((((((((((((((((.))))))))))))))))))))))))))))))))*",
     std::string(maxServiceKeyLength, 'x')},
    {"deeplyNestedWordGroup", "((((((((((((((((((((((((((((((((\\w))))))))))))))))))))))))))))))))*",
     std::string(maxServiceKeyLength, 'x')},
};

class Runaway : public ::testing::TestWithParam<RunawayCase> {};

INSTANTIATE_TEST_SUITE_P(Patterns, Runaway, ::testing::ValuesIn(runawayCases));

TEST_P(Runaway, CheckIsAbandonedOnceWithOneMessageAndThenSkipped) {
    const RunawayCase& runaway = GetParam();
    LogCapture log;
    navutest::runOnThreadWithStack(runawayThreadStack, [&] {
        const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", runaway.pattern, "");
        EXPECT_FALSE(description.checkCompetence(runaway.key));
        EXPECT_FALSE(description.checkCompetence(runaway.key));
        EXPECT_FALSE(description.checkCompetence("ESt_2025"));
    });
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{NAVU_LOG_ERROR, abandonedMessage(runaway.pattern)}));
}

TEST(CompetenceCheck, KeyBeyondTheBoundIsRefusedWithoutMatchingOnASmallStack) {
    LogCapture log;
    navutest::runOnThreadWithStack(std::size_t{256} * 1024, [] {
        const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", "ESt_(\\w|-)*", "");
        EXPECT_FALSE(description.checkCompetence("ESt_" + std::string(1000000, 'a')));
        EXPECT_FALSE(description.checkCompetence("ESt_" + std::string(maxServiceKeyLength - 3, 'a')));
        EXPECT_EQ(CompetencePattern("ESt_.*").check(std::string("ESt_\0", 5)), CompetenceOutcome::keyRefused);
        EXPECT_TRUE(description.checkCompetence("ESt_a-b"));
        const RegexPluginServiceDescription decidedByBeginning(NAVU_SELECTLIST_SERVICE, "f", "ESt_.*", "");
        EXPECT_FALSE(decidedByBeginning.checkCompetence(std::string("ESt_\0", 5)));
    });
    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er ist 1000004 Zeichen "
                                                    "lang, erlaubt sind hoechstens 256."},
                            LogLine{NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er ist 257 Zeichen lang, "
                                                    "erlaubt sind hoechstens 256."},
                            LogLine{NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er enthaelt ein "
                                                    "Nullzeichen."}));
}

TEST(CompetencePattern, TellsEachOutcome) {
    const CompetencePattern pattern("ESt_(\\w+_?)*2025");
    EXPECT_EQ(pattern.check("est_a_2025"), CompetenceOutcome::competent);
    EXPECT_EQ(pattern.check("ESt_a_2024"), CompetenceOutcome::notCompetent);
    xpressive::smatch callerResults;
    EXPECT_EQ(pattern.check("est_b_2025", callerResults), CompetenceOutcome::competent);
    EXPECT_EQ(callerResults.length(), 10);
    EXPECT_EQ(pattern.check(std::string(maxServiceKeyLength + 1, 'a')), CompetenceOutcome::keyRefused);
    EXPECT_FALSE(pattern.wasAbandoned());
    EXPECT_EQ(pattern.check("ESt_" + std::string(40, 'a')), CompetenceOutcome::abandoned);
    EXPECT_TRUE(pattern.wasAbandoned());
}

TEST(CompetencePattern, BackReferenceToAGroupItDoesNotHaveDoesNotCompile) {
    for (const char* pattern : {"c-1-11\\1", "(a)\\2", "(a)(?:b)\\2"}) {
        EXPECT_THROW(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", pattern, ""), xpressive::regex_error)
            << pattern;
    }
    for (const char* pattern : {"(c)-\\1", "\\1(c)", "(?P<year>20)(?P=year)", "[\\1]a", "(a)\\12"}) {
        EXPECT_NO_THROW(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", pattern, "")) << pattern;
    }
    EXPECT_TRUE(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", "(c)-\\1", "").checkCompetence("C-c"));
}

TEST(CompetenceCheck, GivesEachOfSeveralThreadsItsOwnAnswer) {
    const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", "ESt_(\\d+)_(\\w+)", "");
    std::vector<int> wrongAnswers(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < wrongAnswers.size(); ++index) {
        threads.emplace_back([&description, &wrongAnswers, index] {
            for (int round = 0; round < 20000; ++round) {
                const bool competent = (round + static_cast<int>(index)) % 2 == 0;
                if (description.checkCompetence(competent ? "ESt_2025_Anlage" : "ESt_2025_") != competent) {
                    ++wrongAnswers[index];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_THAT(wrongAnswers, ElementsAre(0, 0, 0, 0));
}

}  // namespace
