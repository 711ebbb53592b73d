/*
 * Checks the rules that decide about plugins from plain strings and numbers: file names,
 * registration filters, duplicate keys, versions and service type names. Each test walks a local
 * table of cases and compares the rule's answer with the row. The checks are EXPECT macros, so a
 * failing row does not stop the rows after it, and most print the input of the row that failed.
 * The tests share no state and depend on no order among themselves.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plugin2/rules/DuplicateServiceKey.h"
#include "plugin2/rules/PluginFileNames.h"
#include "plugin2/rules/RegistrationFilters.h"
#include "plugin2/rules/ServiceTypeName.h"
#include "plugin2/rules/VersionCheck.h"
#include "util/StringConversions.h"

namespace {

namespace rules = navu::plugin2::rules;
namespace iface = navu::plugin2::iface;
using rules::PluginFileKind;

TEST(PluginRules, FileNamesMakePluginsByTheirLowerCasedNameAlone) {
    struct Case {
        const char* name;
        PluginFileKind kind;
        bool staysLoaded;
    };
    // A plugin name begins with "check" and ends in ".dll", or is "commonData.dll", in any case of
    // letters. The rows with characters \x1c to \x1f show that such a character makes a name
    // unlistable only if it would otherwise be a plugin: "mycheck\x1d.dll" stays none.
    const Case cases[] = {
        {"commonData.dll", PluginFileKind::commonData, true}, {"COMMONDATA.DLL", PluginFileKind::commonData, false},
        {"checkxyz.dll", PluginFileKind::ordinary, false},    {"CheckAbc.DLL", PluginFileKind::ordinary, false},
        {"check.dll", PluginFileKind::ordinary, false},       {"mycheck.dll", PluginFileKind::none, false},
        {"check.txt", PluginFileKind::none, false},           {"check.dll.bak", PluginFileKind::none, false},
        {"commonData.dll.old", PluginFileKind::none, false},  {"commonData2.dll", PluginFileKind::none, false},
        {"checkGewSt", PluginFileKind::none, false},          {"", PluginFileKind::none, false},
        {"check\x1c.dll", PluginFileKind::unlistable, false}, {"Check\x1fX.DLL", PluginFileKind::unlistable, false},
        {"mycheck\x1d.dll", PluginFileKind::none, false},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(rules::pluginFileKind(testCase.name), testCase.kind) << testCase.name;
        // Unlike the kind, this answer depends on the exact spelling: "commonData.dll" stays
        // loaded, "COMMONDATA.DLL" is the same kind but does not.
        EXPECT_EQ(rules::staysLoadedAfterRegistration(testCase.name), testCase.staysLoaded) << testCase.name;
    }
}

TEST(PluginRules, AKeysFiltersGoFromTheWholeKeyToEverything) {
    struct Case {
        const char* key;
        std::vector<std::string> filters;
    };
    // The order is the whole key, first and third field joined by "_", first field alone, then the
    // empty filter. "A_B" has no third field, so the joined step is left out. Repeats are kept:
    // "key" gives "key" twice, and "_B_" has an empty first and third field, which gives "_" and
    // then "".
    const Case cases[] = {
        {"A_B_C_D", {"A_B_C_D", "A_C", "A", ""}},
        {"A_B_C", {"A_B_C", "A_C", "A", ""}},
        {"A_B", {"A_B", "A", ""}},
        {"key", {"key", "key", ""}},
        {"", {"", "", ""}},
        {"_B_", {"_B_", "_", "", ""}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(rules::registrationFilters(testCase.key), testCase.filters) << testCase.key;
    }
}

TEST(PluginRules, AFilterSelectsTheEntriesWhoseLowerCasedNameContainsIt) {
    struct Case {
        const char* filter;
        const char* fileName;
        bool selected;
    };
    const Case cases[] = {
        {"", "checkabc.dll", true},          {"commonData", "commondata.dll", true},
        {"ABC", "checkabc_1.dll", true},     {"commonData", "checkcommondata.dll", true},
        {"ESt_2025", "checkust.dll", false}, {"check", "commondata.dll", false},
    };
    for (const Case& testCase : cases) {
        // The filter is lower-cased here before the call, and the file names in the table are
        // lower case already. The match may lie anywhere in the name, so "commonData" also selects
        // "checkcommondata.dll".
        EXPECT_EQ(rules::filterSelects(navu::util::toLower(testCase.filter), testCase.fileName), testCase.selected)
            << testCase.filter << " / " << testCase.fileName;
    }
}

TEST(PluginRules, OfTwoDescriptionsUnderOneKeyTheHigherProductVersionWinsAndOnEqualOnesTheFirst) {
    struct Case {
        const char* recorded;
        const char* candidate;
        rules::DuplicateKeyOutcome outcome;
    };
    const Case cases[] = {
        {"23.0.0.0", "23.0.0.1", rules::DuplicateKeyOutcome::newReplacesRecorded},
        {"23.0.0.1", "23.0.0.0", rules::DuplicateKeyOutcome::recordedIsHigher},
        {"23.0.0.0", "23, 0, 0, 0", rules::DuplicateKeyOutcome::recordedWasFirst},
        {"9.9.9.9", "10.0.0.0", rules::DuplicateKeyOutcome::newReplacesRecorded},
        // Validity plays no part: "1.2.3" compares as 1.2.3.0.
        {"1.2.3.0", "1.2.3", rules::DuplicateKeyOutcome::recordedWasFirst},
        {"", "", rules::DuplicateKeyOutcome::recordedWasFirst},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(rules::settleDuplicateKey(testCase.recorded, testCase.candidate), testCase.outcome)
            << testCase.recorded << " / " << testCase.candidate;
    }
    EXPECT_EQ(rules::serviceMapKey(iface::FEHLERTEXT_SERVICE, "ESt_.*"), "FEHLERTEXT_SERVICE:ESt_.*");
    // A type value without a name still gets a key, built with the fallback name.
    EXPECT_EQ(rules::serviceMapKey(static_cast<iface::PluginServiceType>(6), "x"), "UNBEKANNT:x");
}

TEST(PluginRules, VersionCheckNeedsTwoValidVersionsThatFitBothWays) {
    struct Case {
        const char* productVersion;
        const char* minCoreVersion;
        bool pluginInvalid;
        bool coreInvalid;
        bool coreTooOld;
        bool pluginTooOld;
    };
    const Case cases[] = {
        {"22.0.0.0", "23.2.12.0", false, false, false, false}, {"21.9.9.9", "1.0.0.0", false, false, false, true},
        {"22.0.0.0", "23.2.12.1", false, false, true, false},  {"21.0.0.0", "24.0.0.0", false, false, true, true},
        {"22.0.0", "99.0.0.0", true, false, false, false},     {"", "", true, true, false, false},
        {"0.0.0.0", "1.0.0.0", false, false, false, true},
    };
    for (const Case& testCase : cases) {
        const rules::VersionCheck check = rules::checkPluginVersions(testCase.productVersion, testCase.minCoreVersion);
        EXPECT_EQ(check.pluginVersionInvalid, testCase.pluginInvalid) << testCase.productVersion;
        EXPECT_EQ(check.requiredCoreVersionInvalid, testCase.coreInvalid) << testCase.minCoreVersion;
        EXPECT_EQ(check.coreTooOld, testCase.coreTooOld) << testCase.minCoreVersion;
        EXPECT_EQ(check.pluginTooOld, testCase.pluginTooOld) << testCase.productVersion;
        EXPECT_EQ(check.passed(),
                  !testCase.pluginInvalid && !testCase.coreInvalid && !testCase.coreTooOld && !testCase.pluginTooOld);
    }
    // The host's own two versions come back with the result whatever the plugin states. If they
    // change, the limit rows above must change with them.
    const rules::VersionCheck check = rules::checkPluginVersions("1.0.0.0", "1.0.0.0");
    EXPECT_EQ(check.coreVersion.toString(), "23, 2, 12, 0");
    EXPECT_EQ(check.minPluginVersion.toString(), "22, 0, 0, 0");
}

// The printed name, also as the catalogue's operator<< writes it.
TEST(PluginRules, EveryServiceTypeOfTheTableHasItsPrintedNameBothWays) {
    struct Case {
        int value;
        const char* printed;
    };
    const Case cases[] = {
        {1, "NAVU_SELECTLIST_SERVICE"},
        {2, "NAVU_DOSNARDATAPROCESSING_SERVICE"},
        {3, "NAVU_FINANZAMTSDATEN_SERVICE"},
        {4, "PROCESSINGINFO_SERVICE"},
        {5, "FEHLERTEXT_SERVICE"},
        {7, "SCHEMA_RESOLVER_SERVICE"},
        {0, "UNBEKANNT"},
        {6, "UNBEKANNT"},
        {8, "UNBEKANNT"},
        {-1, "UNBEKANNT"},
    };
    std::size_t named = 0;
    for (const Case& testCase : cases) {
        const auto type = static_cast<iface::PluginServiceType>(testCase.value);
        EXPECT_STREQ(rules::serviceTypeName(type), testCase.printed) << testCase.value;
        std::ostringstream printed;
        printed << type;
        EXPECT_EQ(printed.str(), testCase.printed) << testCase.value;
        const bool names = std::string(testCase.printed) != "UNBEKANNT";
        EXPECT_EQ(rules::namesServiceType(testCase.value), names) << testCase.value;
        // Starts from a defined value, because a failed lookup may leave it alone; it is compared
        // only when the name is known.
        iface::PluginServiceType found{};
        // The fallback text is no name: "UNBEKANNT" must not convert back to a type.
        EXPECT_EQ(rules::serviceTypeOfName(testCase.printed, found), names) << testCase.printed;
        if (names) {
            EXPECT_EQ(static_cast<int>(found), testCase.value);
            ++named;
        }
    }
    // Ties the rows to the size of the type table, so a type that is counted there but has no row
    // here fails the test.
    EXPECT_EQ(named, iface::kServiceTypeCount);
}

}  // namespace
