// The service description on its own: whole-key, case-insensitive competence
// and the compiled pattern that copies share.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <boost/xpressive/xpressive_dynamic.hpp>

#include "plugin2/RegexPluginServiceDescription.h"

using navu::plugin2::RegexPluginServiceDescription;
using namespace navu::plugin2::iface;

namespace {

// One row: whether a description with this pattern accepts the key.
struct CompetenceCase {
    const char* pattern;
    const char* key;
    bool competent;
};

class Competence : public ::testing::TestWithParam<CompetenceCase> {};

// The match must cover the key from end to end, so "abc" rejects both "abcd" and "xabc", and an
// empty pattern accepts only an empty key. The last row fixes that a dot also matches a line
// break.
INSTANTIATE_TEST_SUITE_P(Cases, Competence,
                         ::testing::Values(CompetenceCase{"abc", "ABC", true}, CompetenceCase{"abc", "abcd", false},
                                           CompetenceCase{"abc", "xabc", false}, CompetenceCase{"ab.*", "ABX", true},
                                           CompetenceCase{"", "", true}, CompetenceCase{"", "a", false},
                                           CompetenceCase{"ESt_20(24|25)_.*", "est_2025_Anlage", true},
                                           CompetenceCase{"ESt_20(24|25)_.*", "ESt_2023_Anlage", false},
                                           CompetenceCase{"a.b", "a\nb", true}));

TEST_P(Competence, WholeKeyCaseInsensitive) {
    const CompetenceCase& competenceCase = GetParam();
    // Only the pattern matters here; the type, function name and info text are fillers.
    const RegexPluginServiceDescription description(NAVU_SELECTLIST_SERVICE, "f", competenceCase.pattern, "");
    EXPECT_EQ(description.checkCompetence(competenceCase.key), competenceCase.competent)
        << competenceCase.pattern << " / " << competenceCase.key;
}

TEST(CompetencePattern, ThatDoesNotCompileMakesNoDescription) {
    // The group is never closed. The error must come from the constructor, even though compiling a
    // valid pattern may be put off until later.
    EXPECT_THROW(RegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", "ESt_(2025", ""), std::exception);
}

TEST(CompetencePattern, IsCompiledOnceAndSharedByCopies) {
    const RegexPluginServiceDescription original(FEHLERTEXT_SERVICE, "createText", "F.*", "info");
    // The address serves as identity: if a later call or a copy compiled the pattern again, it
    // would return another object.
    const boost::xpressive::sregex* compiled = &original.getCompiledRegex();
    EXPECT_TRUE(original.checkCompetence("Fehler"));
    EXPECT_EQ(&original.getCompiledRegex(), compiled);

    const RegexPluginServiceDescription copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(&copy.getCompiledRegex(), compiled);
    EXPECT_EQ(copy.getRegex(), "F.*");
    EXPECT_EQ(copy.getServiceFactoryName(), "createText");
    EXPECT_EQ(copy.getSystemCheckInfo(), "info");
    EXPECT_TRUE(copy.checkCompetence("fehler"));
}

// A pattern that its prefix decides is compiled only when asked for: copies
// made before still share it, and it matches as a pattern compiled at once.
TEST(CompetencePattern, CompiledOnDemandIsSharedByEarlierCopies) {
    const RegexPluginServiceDescription original(FEHLERTEXT_SERVICE, "createText", "Fehler_.*", "");
    // Copied before anything asked for the compiled pattern, so the two must share the place where
    // it will be stored and not just a finished result.
    const RegexPluginServiceDescription copy = original;  // NOLINT(performance-unnecessary-copy-initialization)

    // Asks through the copy first; the original must then hand out the same object.
    const boost::xpressive::sregex& compiled = copy.getCompiledRegex();
    EXPECT_EQ(&original.getCompiledRegex(), &compiled);
    EXPECT_TRUE(boost::xpressive::regex_match(std::string("FEHLER_text"), compiled));
    // The underscore is required, so "Fehlertext" fails although its first six letters fit.
    EXPECT_FALSE(boost::xpressive::regex_match(std::string("Fehlertext"), compiled));
}

}  // namespace
