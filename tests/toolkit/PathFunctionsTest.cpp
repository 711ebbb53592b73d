/*
 * Tests the path helpers as pure text functions: joining a directory and a name, making a path
 * absolute, and cutting out the file name. Tables hold inputs and expectations with "/", and
 * nativePath or nativeAbsolutePath converts both sides, so one table serves each platform. Forms
 * that mix separators have a Windows test of their own.
 */
#include "toolkit/PathFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestPlatform.h"

namespace {

using namespace navu::tools;
using navutest::nativeAbsolutePath;
using navutest::nativePath;

// Shared by the tables below; where the tested function takes one argument, second stays empty.
struct PathCase {
    std::string first;
    std::string second;
    std::string expected;
};

// The cases are written with "/"; on Windows they are given and expected
// with backslashes, the separator the joins write there.
TEST(PathFunctionsTest, JoinsWithExactlyOneSeparator) {
    // Separators at the seam collapse to one: "/home/navu//" and "/plugins2" give
    // "/home/navu/plugins2". A directory of only separators stays the root, an empty directory
    // adds no separator, and an empty name still leaves a trailing one.
    const std::vector<PathCase> cases = {
        {"/home/navu", "commonData.dll", "/home/navu/commonData.dll"},
        {"/home/navu/", "plugins2", "/home/navu/plugins2"},
        {"/home/navu//", "/plugins2", "/home/navu/plugins2"},
        {"relative", "check.dll", "relative/check.dll"},
        {"/", "plugins2", "/plugins2"},
        {"//", "plugins2", "/plugins2"},
        {"", "check.dll", "check.dll"},
        {"/home/navu", "", "/home/navu/"},
        {"/home/navu", "//", "/home/navu/"},
    };
    for (const PathCase& join : cases) {
        SCOPED_TRACE(join.first + " + " + join.second);
        const std::string dir = nativePath(join.first);
        const std::string name = nativePath(join.second);
        EXPECT_EQ(nativePath(join.expected), getFullFileName(dir, name));
        // Both functions must agree on every case.
        EXPECT_EQ(nativePath(join.expected), concatPath(dir, name));
    }
}

#ifdef _WIN32
// Windows takes "/" as a separator too; what the functions add is a backslash.
TEST(PathFunctionsTest, TakesForwardSlashesAsSeparatorsAndWritesBackslashes) {
    // Only the seam is rewritten; slashes inside the directory stay as they were given.
    EXPECT_EQ("C:/home/navu\\plugins2", getFullFileName("C:/home/navu//", "/plugins2"));
    // Normalising, by contrast, turns every separator into a backslash and drops the trailing one.
    EXPECT_EQ("C:\\home\\plugins2", getAbsolutePath("C:/home/./navu/../plugins2/"));
    EXPECT_EQ("check.dll", getOnlyFileNameOfFullFileName("C:\\home/navu\\check.dll"));
    EXPECT_EQ("check.dll", getOnlyFileNameOfFullFileName("C:\\home\\navu/check.dll"));
}
#endif

// Absolute cases on the drive C: on Windows.
TEST(PathFunctionsTest, AbsolutePathsAreNormalisedTextually) {
    // Relative inputs are resolved against the working directory, so their expectations are built
    // from it at run time.
    const std::string current = std::filesystem::current_path().string();
    const std::string parent = std::filesystem::current_path().parent_path().string();
    // A ".." at the root has no effect, so "/../plugins2" becomes "/plugins2", and the root keeps
    // its separator. Empty input stays empty, whereas "." becomes the working directory.
    const std::vector<PathCase> cases = {
        {nativeAbsolutePath("/home/./navu/../plugins2//"), "", nativeAbsolutePath("/home/plugins2")},
        {nativeAbsolutePath("/home//navu/"), "", nativeAbsolutePath("/home/navu")},
        {nativeAbsolutePath("/../plugins2"), "", nativeAbsolutePath("/plugins2")},
        {nativeAbsolutePath("/home/navu/../.."), "", nativeAbsolutePath("/")},
        {nativeAbsolutePath("///"), "", nativeAbsolutePath("/")},
        {"", "", ""},
        {"plugins2/./sub/../check", "", current + nativePath("/plugins2/check")},
        {".", "", current},
        {"..", "", parent},
    };
    for (const PathCase& path : cases) {
        SCOPED_TRACE(path.first);
        EXPECT_EQ(path.expected, getAbsolutePath(path.first));
    }
}

TEST(PathFunctionsTest, FileNameIsTheTextAfterTheLastSeparator) {
    // Without a separator the whole text is the name; after a trailing one the name is empty.
    const std::vector<PathCase> cases = {
        {"/home/navu/plugins2/checkOne.dll", "", "checkOne.dll"},
        {"checkOne.dll", "", "checkOne.dll"},
        {"/checkOne.dll", "", "checkOne.dll"},
        {"/home/navu/", "", ""},
        {"", "", ""},
    };
    for (const PathCase& path : cases) {
        SCOPED_TRACE(path.first);
        EXPECT_EQ(path.expected, getOnlyFileNameOfFullFileName(path.first));
    }
}

}  // namespace
