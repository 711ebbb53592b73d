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
#include "plugin2/rules/CompetencePattern.h"
#include "tests/plugin2/TestablePluginV2.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/SmallStackThread.h"

using navu::plugin2::RegexPluginServiceDescription;
using navu::plugin2::rules::CompetenceOutcome;
using navu::plugin2::rules::CompetencePattern;
using navu::plugin2::rules::kCompetenceCheckStackReserve;
using navu::plugin2::rules::kCostlyPatternChecks;
using navu::plugin2::rules::kMaxServiceKeyLength;
using navutest::LogCapture;
using navutest::LogLine;
using ::testing::ElementsAre;
using namespace navu::plugin2::iface;

namespace {

namespace xpressive = boost::xpressive;

// A thread stack that leaves a check about 96 KiB beyond what it keeps in
// reserve: too small for the runaway patterns below without the bound, on
// every platform (the nested groups need a frame per level and key character).
constexpr std::size_t kRunawayThreadStack = kCompetenceCheckStackReserve + std::size_t{96} * 1024;

// The yardstick for the tests below: the pattern is compiled anew on each call and regex_match
// must cover the whole key, so no shortcut, bound or earlier check can influence the answer.
bool engineMatches(const std::string& pattern, const std::string& key) {
    // icase is only the starting state, so an inline (?-i) in the pattern can still switch it off.
    const xpressive::sregex plain = xpressive::sregex::compile(pattern, xpressive::regex_constants::icase);
    return xpressive::regex_match(key, plain);
}

// Compared with the log word for word, so a change to the wording of the logged message has to be
// made here too.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase; without it a failing parameter is shown as raw bytes.
void PrintTo(const ShapeCase& shape, std::ostream* stream) {
    *stream << shape.name;
}

// The table gives no expected answers, the engine supplies them. Many shapes guard how far the
// literal beginning may reach: in "abc*" the star binds to the c alone, so only "ab" is certain,
// and "ab" and "abccc" match while "a" does not. In an alternation such as "ESt_2025|ESt_2024" the
// first branch alone says nothing about the keys of the second.
const ShapeCase kShapeCases[] = {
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

INSTANTIATE_TEST_SUITE_P(Shapes, LiteralBeginning, ::testing::ValuesIn(kShapeCases));

// Equality is checked in both directions: a key wrongly accepted by the beginning alone fails as
// well as one wrongly rejected.
TEST_P(LiteralBeginning, NeverRejectsAKeyTheEngineAccepts) {
    const ShapeCase& shape = GetParam();
    const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", shape.pattern, "");
    for (const std::string& key : shape.keys) {
        EXPECT_EQ(description.checkCompetence(key), engineMatches(shape.pattern, key))
            << shape.pattern << " / \"" << key << "\"";
    }
}

TEST(CompetenceCheck, KeepsTheAnswerOfTheEngineForKeysUpToTheBound) {
    // "ESt_" takes 4 characters, so the filler brings the key to exactly the longest length
    // allowed: 4 + 252 = 256.
    const std::string longKey = "ESt_" + std::string(kMaxServiceKeyLength - 4, 'a');
    // Most of these repeat a group, yet none may be abandoned on a key of full length. ".*_.*_.*"
    // needs two underscores, so it rejects the long key, which has one, and accepts "ESt_a_b_c".
    for (const char* pattern : {"ESt_(\\w|-)*", "ESt_.*", "(.)*", "ESt_(a|b)*", ".*_.*_.*", "(\\w+_?)+"}) {
        const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", pattern, "");
        for (const std::string& key : {longKey, longKey + "!", std::string("ESt_a_b_c")}) {
            // A description refuses such a key whatever its pattern, so the engine's answer is no
            // yardstick for it.
            if (key.size() > kMaxServiceKeyLength) {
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
    // The facet folds through two separate virtual functions, one for a character and one for a
    // range. The range version of the base class does not call the override above, so both are
    // overridden to give the same folding whichever one is used.
    const char* do_tolower(char* begin, const char* end) const override {
        for (; begin != end; ++begin) {
            *begin = do_tolower(*begin);
        }
        // The facet's contract asks for the end of the range as the result.
        return end;
    }
};

// Descriptions are made under three successive global locales but checked only after the first one
// is back. An answer that still differs between them can therefore only come from the locale in
// force at construction.
TEST(CompetenceCheck, FoldsAsTheGlobalLocaleDidWhenTheDescriptionWasMade) {
    struct Made {
        const char* locale;
        // "ESt_.*" can be decided by comparing the beginning, while "ESt_\d" also needs a digit
        // after it; both ways have to fold characters alike.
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
    // The locale takes ownership of the facet, so nothing here deletes it. The former global
    // locale is kept to be put back.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DashAsUnderscore));
    make("dash as underscore");
    // Restored before any check runs, both to prove that the descriptions keep their own folding
    // and to leave later tests unaffected.
    std::locale::global(previous);
    make("classic again");

    for (const Made& descriptions : made) {
        // Comparing with a std::string compares the text; two const char pointers would compare
        // addresses.
        const bool folds = descriptions.locale == std::string("dash as underscore");
        // With the special facet "est-1" folds to "est_1" and fits both patterns; in the classic
        // locale the dash stays a dash and neither fits.
        EXPECT_EQ(descriptions.decidedByPrefix->checkCompetence("est-1"), folds) << descriptions.locale;
        EXPECT_EQ(descriptions.matchedByEngine->checkCompetence("est-1"), folds) << descriptions.locale;
        // The counterpart that must hold under all three locales: letters still fold, so a false
        // answer above is due to the dash alone.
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

// Each key makes the engine try many ways to divide it, or go deep. For "(a|aa)*b", 60 letters can
// be split into ones and twos in about 2.5 trillion ways, and as no b follows, every one fails.
// "a*a*b" is milder: the two repeats can share 256 letters in 257 * 258 / 2 = 33153 ways.
const RunawayCase kRunawayCases[] = {
    {"wordRepeatBeforeLiteral", "(\\w+_?)*2025", "ESt_" + std::string(36, 'a')},
    {"overlappingAlternation", "(a|aa)*b", std::string(60, 'a')},
    {"nestedDotRepeat", "(.+)+.{2}!", std::string(40, 'x')},
    {"manyDotRepeats", ".*.*.*.*.*.*.{3}!", std::string(200, 'x')},
#ifndef _WIN32
    // The 32-bit Windows build's frames are small enough for these matches to
    // finish within the stack a check may use: there the check answers.
    {"deeplyNestedDotGroup", "((((((((((((((((((((((((((((((((.))))))))))))))))))))))))))))))))*",
     std::string(kMaxServiceKeyLength, 'x')},
    {"deeplyNestedWordGroup", "((((((((((((((((((((((((((((((((\\w))))))))))))))))))))))))))))))))*",
     std::string(kMaxServiceKeyLength, 'x')},
#endif
    {"quadraticRepeats", "a*a*b", std::string(kMaxServiceKeyLength, 'a')},
    {"cubicRepeats", "a*a*a*b", std::string(kMaxServiceKeyLength, 'a')},
};

class Runaway : public ::testing::TestWithParam<RunawayCase> {};

INSTANTIATE_TEST_SUITE_P(Patterns, Runaway, ::testing::ValuesIn(kRunawayCases));

// The last key, "ESt_2025", would match some of these patterns, "(\w+_?)*2025" among them, so its
// false answer shows that an abandoned pattern is no longer matched at all.
TEST_P(Runaway, CheckIsAbandonedOnceWithOneMessageAndThenSkipped) {
    const RunawayCase& runaway = GetParam();
    // Set up outside the thread so that the messages of all three checks are counted together.
    LogCapture log;
    navutest::runOnThreadWithStack(kRunawayThreadStack, [&] {
        const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", runaway.pattern, "");
        EXPECT_FALSE(description.checkCompetence(runaway.key));
        EXPECT_FALSE(description.checkCompetence(runaway.key));
        EXPECT_FALSE(description.checkCompetence("ESt_2025"));
    });
    // ElementsAre demands exactly one line, so a second message from the repeated checks fails the
    // test.
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{NAVU_LOG_ERROR, abandonedMessage(runaway.pattern)}));
}

// About a thousand comparisons in every check: below the bound of one
// check, beyond what a run of checks may cost together.
TEST(CompetenceCheck, PatternCostlyInEveryCheckIsAbandonedWithinOneRunAndServesNoKeyAfter) {
    const std::string pattern = "a*a*b";
    // Two repeats can share 48 letters in 49 * 50 / 2 = 1225 ways, all of which fail for want of a
    // b.
    const std::string key(48, 'a');
    LogCapture log;
    const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", pattern, "");
    // Shows that the pattern does serve this key at first; otherwise the refusal of the same key
    // at the end would prove nothing.
    ASSERT_TRUE(description.checkCompetence("aab"));
    EXPECT_FALSE(description.checkCompetence(key));
    EXPECT_TRUE(log.lines().empty()) << "one such check is within the bounds";
    // Starts at 1 because the check above was the first costly one, which makes
    // kCostlyPatternChecks of them in total.
    for (std::uint32_t check = 1; check < kCostlyPatternChecks; ++check) {
        EXPECT_FALSE(description.checkCompetence(key));
    }
    EXPECT_FALSE(description.checkCompetence("aab")) << "an abandoned pattern serves no key";
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{NAVU_LOG_ERROR, abandonedMessage(pattern)}));
}

// The patterns of the example plugins and of the benchmarks' tables, checked
// as often as a long-running host would against the keys they meet.
TEST(CompetenceCheck, RealPatternsAreNeverAbandoned) {
    const char* const patterns[] = {"ESt_2025_.*",
                                    "(ESt|USt)_20(24|25)_.*",
                                    "USt_202[45]_.*",
                                    "ESt_20(2[3-5])_A000042_.*",
                                    "ESt_2024_A000042_.*|USt_2024_A000042_.*|GewSt_2025_A000042_.*|KSt_2025_A000042_.*",
                                    "ESt_(\\w|-)*",
                                    "ESt_(\\d+)_(\\w+)",
                                    "(\\w+_?)+"};
    const std::string keys[] = {"ESt_2025_Anlage", "ESt_2024_A000042_Anlage", "KSt_2025_A999999_Anlage",
                                "USt_2024_Anlage_Kind_1_Zeile_42", "ESt_" + std::string(kMaxServiceKeyLength - 4, 'a')};
    for (const char* pattern : patterns) {
        // One object serves all rounds, so any cost carried from check to check has the chance to
        // add up.
        const CompetencePattern compiled(pattern);
        for (std::uint32_t round = 0; round < 10 * kCostlyPatternChecks; ++round) {
            for (const std::string& key : keys) {
                const CompetenceOutcome outcome = compiled.check(key);
                // ASSERT stops at the first failure, which names the round; going on would only
                // repeat the message for the remaining rounds.
                ASSERT_NE(outcome, CompetenceOutcome::abandoned) << pattern << " / " << key << " in round " << round;
                ASSERT_EQ(outcome == CompetenceOutcome::competent, engineMatches(pattern, key))
                    << pattern << " / " << key;
            }
        }
    }
}

// A check measures its stack from the end of its own thread's stack, so on
// any thread it answers as the engine does or is abandoned.
TEST(CompetenceCheck, AnswersOrIsAbandonedOnThreadsOfAnyStack) {
    const struct {
        const char* pattern;
        std::string key;
    } checks[] = {{"ESt_(\\w|-)*", "ESt_" + std::string(kMaxServiceKeyLength - 4, 'a')},
                  {"((((((((((((((((((((((((((((((((\\w))))))))))))))))))))))))))))))))*",
                   std::string(kMaxServiceKeyLength, 'x')}};
    // Both patterns match their keys, so the engine's own answer is competent, and notCompetent on
    // any stack would be a wrong answer rather than a permitted way out.
    for (const auto& check : checks) {
        // Compiled here: compiling recurses per group, as a registration does
        // on the thread it runs on.
        const CompetencePattern compiled(check.pattern);
        for (const std::size_t kibibytes : {32, 48, 64, 96, 128, 256}) {
            // A value the expectation does not accept, so a check that never ran cannot pass. It
            // cannot be a real result either, since both keys are within the length bound.
            CompetenceOutcome outcome = CompetenceOutcome::keyRefused;
            // The thread writes outcome by reference and it is read right afterwards, so the
            // helper must not return before the thread has finished.
            navutest::runOnThreadWithStack(kibibytes * 1024, [&] { outcome = compiled.check(check.key); });
            EXPECT_THAT(outcome, ::testing::AnyOf(CompetenceOutcome::competent, CompetenceOutcome::abandoned))
                << check.pattern << " on " << kibibytes << " KiB";
        }
    }
}

// Gives balanced groups around the text: two levels around "a" make "((a))".
std::string nestedGroups(int levels, const std::string& inside) {
    return std::string(static_cast<std::size_t>(levels), '(') + inside +
           std::string(static_cast<std::size_t>(levels), ')');
}

// `levels` groups, each inside the one before, of the kinds the engine knows.
std::string groupsOfEveryKind(int levels) {
    // Six ways to open a group that all end with a plain ")", so the closing side needs no table.
    // At 32 levels each kind occurs at least five times.
    const char* const openings[] = {"(", "(?:", "(?=", "(?!", "(?i:", "(?>"};
    std::string pattern;
    for (int level = 0; level < levels; ++level) {
        pattern += openings[level % 6];
    }
    return pattern + "a" + std::string(static_cast<std::size_t>(levels), ')');
}

TEST(CompetencePattern, RefusesPatternsTooLongOrNestedTooDeepBeforeCompiling) {
    const std::string tooDeep = "das Muster schachtelt Gruppen tiefer als 32 Ebenen.";
    // An empty refusal means accepted. Depth is the deepest nesting, not the number of groups: 16,
    // 17 and 32 side by side pass. A parenthesis that is escaped or inside a character class opens
    // no group, even in "[](]", where the first "]" belongs to the class. The 40 stray ")" must
    // not lower the depth and so hide the 33 levels after them.
    const struct {
        std::string pattern;
        std::string refusal;
    } cases[] = {
        {std::string(1024, 'a'), ""},
        {std::string(1025, 'a'), "das Muster ist 1025 Zeichen lang, erlaubt sind hoechstens 1024."},
        {nestedGroups(32, "a"), ""},
        {nestedGroups(33, "a"), tooDeep},
        {nestedGroups(16, "a") + nestedGroups(17, "b") + nestedGroups(32, "c"), ""},
        {groupsOfEveryKind(32), ""},
        {groupsOfEveryKind(33), tooDeep},
        {nestedGroups(32, "[(]"), ""},
        {nestedGroups(32, "\\("), ""},
        {nestedGroups(32, "[](]"), ""},
        {nestedGroups(32, "[^](]"), ""},
        {nestedGroups(32, "[\\](]"), ""},
        {std::string(40, ')') + nestedGroups(33, "a"), tooDeep},
    };
    for (const auto& refused : cases) {
        EXPECT_EQ(navu::plugin2::rules::whyPatternIsRefused(refused.pattern), refused.refusal) << refused.pattern;
        if (refused.refusal.empty()) {
            // Accepted patterns are really compiled, so the limits are shown to admit what the
            // engine can handle.
            EXPECT_NO_THROW(CompetencePattern{refused.pattern}) << refused.pattern;
        } else {
            // A refusal reaches the caller as the same exception type as a syntax error, so one
            // handler covers both.
            EXPECT_THROW(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", refused.pattern, ""),
                         xpressive::regex_error);
            // With ".*" at the end, the 1025 letters become a literal beginning followed by
            // anything, a shape that needs no engine to decide; the bounds must hold for it as
            // well.
            EXPECT_THROW(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", refused.pattern + ".*", ""),
                         xpressive::regex_error);
        }
    }
}

// Compiling 300 nested groups would need several times this stack.
TEST(CompetencePattern, PluginWithPatternsBeyondTheBoundsRegistersItsOtherServicesOnASmallStack) {
    navutest::PluginTree tree;
    const std::string path = tree.addPlugin("checkPatternBounds", "checkPatternBounds.dll");
    LogCapture log;
    // Lives outside the thread because the plugin record and its descriptions end with it; only
    // copies of the pattern texts are kept.
    std::vector<std::string> patterns;
    navutest::runOnThreadWithStack(std::size_t{256} * 1024, [&] {
        navutest::TestablePluginV2 record;
        record.initializeFrom(path);
        for (const RegexPluginServiceDescription* description : record.getRegexPluginServiceDescriptions()) {
            patterns.push_back(description->getRegex());
        }
    });
    // The first two sit exactly on the limits: "Long_" and 1019 letters make 1024 characters, and
    // the second is nested 32 deep.
    EXPECT_EQ(patterns, (std::vector<std::string>{"Long_" + std::string(1019, 'b'), nestedGroups(32, "Nested") + "_.*",
                                                  "Bounds_.*"}));
    const std::string refused = "navu::plugin2::PluginV2::addRegexPluginServiceDescription  Dienstbeschreibung des "
                                "Plugins checkPatternBounds.dll abgelehnt, das Muster ";
    // The refusals are expected in this order, and each one leaves the rest of the registration
    // running.
    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{NAVU_LOG_ERROR, refused + "schachtelt Gruppen tiefer als 32 Ebenen."},
                            LogLine{NAVU_LOG_ERROR, refused + "ist 1025 Zeichen lang, erlaubt sind hoechstens 1024."},
                            LogLine{NAVU_LOG_ERROR, refused + "schachtelt Gruppen tiefer als 32 Ebenen."}));
}

TEST(CompetenceCheck, KeyBeyondTheBoundIsRefusedWithoutMatchingOnASmallStack) {
    LogCapture log;
    navutest::runOnThreadWithStack(std::size_t{256} * 1024, [] {
        const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", "ESt_(\\w|-)*", "");
        // A million repeats of the group would far exceed this stack, so the length has to be
        // checked before any matching.
        EXPECT_FALSE(description.checkCompetence("ESt_" + std::string(1000000, 'a')));
        // The smallest length over the limit: 4 + 253 = 257.
        EXPECT_FALSE(description.checkCompetence("ESt_" + std::string(kMaxServiceKeyLength - 3, 'a')));
        // The explicit length 5 keeps the null character in the key; without it the string would
        // end before it. The pattern reports the refusal only through its result: the log below
        // holds a single line about a null character, from the description further down.
        EXPECT_EQ(CompetencePattern("ESt_.*").check(std::string("ESt_\0", 5)), CompetenceOutcome::keyRefused);
        // Refusing a key says nothing against the pattern, which goes on serving keys within the
        // bound.
        EXPECT_TRUE(description.checkCompetence("ESt_a-b"));
        // Here the beginning alone would accept the key, so the null character has to be noticed
        // on that path too.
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

// All checks share one pattern, and the order matters: the abandoned one comes last because it
// leaves a lasting mark on the object.
TEST(CompetencePattern, TellsEachOutcome) {
    const CompetencePattern pattern("ESt_(\\w+_?)*2025");
    EXPECT_EQ(pattern.check("est_a_2025"), CompetenceOutcome::competent);
    EXPECT_EQ(pattern.check("ESt_a_2024"), CompetenceOutcome::notCompetent);
    xpressive::smatch callerResults;
    EXPECT_EQ(pattern.check("est_b_2025", callerResults), CompetenceOutcome::competent);
    // The caller's results cover the whole key: "est_b_2025" has 10 characters.
    EXPECT_EQ(callerResults.length(), 10);
    EXPECT_EQ(pattern.check(std::string(kMaxServiceKeyLength + 1, 'a')), CompetenceOutcome::keyRefused);
    // Neither a key that does not fit nor a refused one counts as abandoning the pattern.
    EXPECT_FALSE(pattern.wasAbandoned());
    // Forty letters can be divided among the repeats of the group in 2^39 ways, about 550 billion,
    // and without a "2025" none succeeds.
    EXPECT_EQ(pattern.check("ESt_" + std::string(40, 'a')), CompetenceOutcome::abandoned);
    EXPECT_TRUE(pattern.wasAbandoned());
}

TEST(CompetencePattern, BackReferenceToAGroupItDoesNotHaveDoesNotCompile) {
    // In the last pattern "(?:b)" does not capture, so there is one numbered group and \2 points
    // to nothing.
    for (const char* pattern : {"c-1-11\\1", "(a)\\2", "(a)(?:b)\\2"}) {
        EXPECT_THROW(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", pattern, ""), xpressive::regex_error)
            << pattern;
    }
    // These must stay usable: a reference may stand before its group, go by name, or be no
    // reference at all, as inside a character class.
    for (const char* pattern : {"(c)-\\1", "\\1(c)", "(?P<year>20)(?P=year)", "[\\1]a", "(a)\\12"}) {
        EXPECT_NO_THROW(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", pattern, "")) << pattern;
    }
    // A back reference ignores case like the rest of the pattern: the group holds "C" and \1
    // accepts "c".
    EXPECT_TRUE(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", "(c)-\\1", "").checkCompetence("C-c"));
}

TEST(CompetenceCheck, GivesEachOfSeveralThreadsItsOwnAnswer) {
    const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", "ESt_(\\d+)_(\\w+)", "");
    // One counter per thread, sized before the threads start, so no two threads write to the same
    // element and none moves.
    std::vector<int> wrongAnswers(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < wrongAnswers.size(); ++index) {
        threads.emplace_back([&description, &wrongAnswers, index] {
            for (int round = 0; round < 20000; ++round) {
                // Neighbouring threads are one round out of step: in even rounds threads 0 and 2
                // ask for the fitting key, 1 and 3 for the other. A result leaking between threads
                // would then show up as a wrong answer.
                const bool competent = (round + static_cast<int>(index)) % 2 == 0;
                // "ESt_2025_" fails because \w+ needs at least one character after the last
                // underscore.
                if (description.checkCompetence(competent ? "ESt_2025_Anlage" : "ESt_2025_") != competent) {
                    ++wrongAnswers[index];
                }
            }
        });
    }
    // Joined before the counters are read and before the captured description goes out of scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_THAT(wrongAnswers, ElementsAre(0, 0, 0, 0));
}

}  // namespace
