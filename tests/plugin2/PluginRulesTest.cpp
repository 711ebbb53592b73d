#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plugin2/detail/DuplicateServiceKey.h"
#include "plugin2/detail/PluginFileNames.h"
#include "plugin2/detail/RegistrationFilters.h"
#include "plugin2/detail/ServiceTypeName.h"
#include "plugin2/detail/VersionCheck.h"
#include "util/StringConversions.h"

namespace {

namespace detail = navu::plugin2::detail;
namespace iface = navu::plugin2::iface;
using detail::PluginFileKind;

TEST(PluginRules, FileNamesMakePluginsByTheirLowerCasedNameAlone) {
    struct Case {
        const char* name;
        PluginFileKind kind;
        bool staysLoaded;
    };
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
        EXPECT_EQ(detail::pluginFileKind(testCase.name), testCase.kind) << testCase.name;
        EXPECT_EQ(detail::staysLoadedAfterRegistration(testCase.name), testCase.staysLoaded) << testCase.name;
    }
}

TEST(PluginRules, AKeysFiltersGoFromTheWholeKeyToEverything) {
    struct Case {
        const char* key;
        std::vector<std::string> filters;
    };
    const Case cases[] = {
        {"A_B_C_D", {"A_B_C_D", "A_C", "A", ""}},
        {"A_B_C", {"A_B_C", "A_C", "A", ""}},
        {"A_B", {"A_B", "A", ""}},
        {"key", {"key", "key", ""}},
        {"", {"", "", ""}},
        {"_B_", {"_B_", "_", "", ""}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(detail::registrationFilters(testCase.key), testCase.filters) << testCase.key;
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
        EXPECT_EQ(detail::filterSelects(navu::util::toLower(testCase.filter), testCase.fileName), testCase.selected)
            << testCase.filter << " / " << testCase.fileName;
    }
}

TEST(PluginRules, OfTwoDescriptionsUnderOneKeyTheHigherProductVersionWinsAndOnEqualOnesTheFirst) {
    struct Case {
        const char* recorded;
        const char* candidate;
        detail::DuplicateKeyOutcome outcome;
    };
    const Case cases[] = {
        {"23.0.0.0", "23.0.0.1", detail::DuplicateKeyOutcome::newReplacesRecorded},
        {"23.0.0.1", "23.0.0.0", detail::DuplicateKeyOutcome::recordedIsHigher},
        {"23.0.0.0", "23, 0, 0, 0", detail::DuplicateKeyOutcome::recordedWasFirst},
        {"9.9.9.9", "10.0.0.0", detail::DuplicateKeyOutcome::newReplacesRecorded},
        // Validity plays no part: "1.2.3" compares as 1.2.3.0.
        {"1.2.3.0", "1.2.3", detail::DuplicateKeyOutcome::recordedWasFirst},
        {"", "", detail::DuplicateKeyOutcome::recordedWasFirst},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(detail::settleDuplicateKey(testCase.recorded, testCase.candidate), testCase.outcome)
            << testCase.recorded << " / " << testCase.candidate;
    }
    EXPECT_EQ(detail::serviceMapKey(iface::FEHLERTEXT_SERVICE, "ESt_.*"), "FEHLERTEXT_SERVICE:ESt_.*");
    EXPECT_EQ(detail::serviceMapKey(static_cast<iface::PluginServiceType>(6), "x"), "UNBEKANNT:x");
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
        const detail::VersionCheck check =
            detail::checkPluginVersions(testCase.productVersion, testCase.minCoreVersion);
        EXPECT_EQ(check.pluginVersionInvalid, testCase.pluginInvalid) << testCase.productVersion;
        EXPECT_EQ(check.requiredCoreVersionInvalid, testCase.coreInvalid) << testCase.minCoreVersion;
        EXPECT_EQ(check.coreTooOld, testCase.coreTooOld) << testCase.minCoreVersion;
        EXPECT_EQ(check.pluginTooOld, testCase.pluginTooOld) << testCase.productVersion;
        EXPECT_EQ(check.passed(),
                  !testCase.pluginInvalid && !testCase.coreInvalid && !testCase.coreTooOld && !testCase.pluginTooOld);
    }
    const detail::VersionCheck check = detail::checkPluginVersions("1.0.0.0", "1.0.0.0");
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
        EXPECT_STREQ(detail::serviceTypeName(type), testCase.printed) << testCase.value;
        std::ostringstream printed;
        printed << type;
        EXPECT_EQ(printed.str(), testCase.printed) << testCase.value;
        const bool names = std::string(testCase.printed) != "UNBEKANNT";
        EXPECT_EQ(detail::namesServiceType(testCase.value), names) << testCase.value;
        iface::PluginServiceType found{};
        EXPECT_EQ(detail::serviceTypeOfName(testCase.printed, found), names) << testCase.printed;
        if (names) {
            EXPECT_EQ(static_cast<int>(found), testCase.value);
            ++named;
        }
    }
    EXPECT_EQ(named, iface::kServiceTypeCount);
}

}  // namespace
