#include "toolkit/PathFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace navu::tools;

struct PathCase {
    std::string first;
    std::string second;
    std::string expected;
};

TEST(PathFunctionsTest, JoinsWithExactlyOneSeparator) {
    const std::vector<PathCase> cases = {
        {"/home/navu", "commonData.dll", "/home/navu/commonData.dll"},
        {"/home/navu/", "plugins2", "/home/navu/plugins2"},
        {"/home/navu//", "/plugins2", "/home/navu/plugins2"},
        {"relative", "check.dll", "relative/check.dll"},
        {"/", "plugins2", "/plugins2"},
        {"//", "plugins2", "/plugins2"},
        {"", "check.dll", "check.dll"},
    };
    for (const PathCase& join : cases) {
        SCOPED_TRACE(join.first + " + " + join.second);
        EXPECT_EQ(join.expected, getFullFileName(join.first, join.second));
        EXPECT_EQ(join.expected, concatPath(join.first, join.second));
    }
}

TEST(PathFunctionsTest, AbsolutePathsAreNormalisedTextually) {
    const std::string current = std::filesystem::current_path().string();
    const std::string parent = std::filesystem::current_path().parent_path().string();
    const std::vector<PathCase> cases = {
        {"/home/./navu/../plugins2//", "", "/home/plugins2"},
        {"/home//navu/", "", "/home/navu"},
        {"/../plugins2", "", "/plugins2"},
        {"/home/navu/../..", "", "/"},
        {"///", "", "/"},
        {"", "", ""},
        {"plugins2/./sub/../check", "", current + "/plugins2/check"},
        {".", "", current},
        {"..", "", parent},
    };
    for (const PathCase& path : cases) {
        SCOPED_TRACE(path.first);
        EXPECT_EQ(path.expected, getAbsolutePath(path.first));
    }
}

TEST(PathFunctionsTest, FileNameIsTheTextAfterTheLastSeparator) {
    const std::vector<PathCase> cases = {
        {"/home/navu/plugins2/checkOne.dll", "", "checkOne.dll"},
        {"checkOne.dll", "", "checkOne.dll"},
        {"/home/navu/", "", ""},
        {"", "", ""},
    };
    for (const PathCase& path : cases) {
        SCOPED_TRACE(path.first);
        EXPECT_EQ(path.expected, getOnlyFileNameOfFullFileName(path.first));
    }
}

}  // namespace
