#include "toolkit/SharedLib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using navu::tools::SharedLib;

const std::string testLibrary = NAVU_TOOLKIT_TEST_LIB;
const std::string unresolvedLibrary = NAVU_TOOLKIT_UNRESOLVED_TEST_LIB;

// Whether the dynamic loader still has `path` mapped, asked without loading it.
bool isMapped(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

using AnswerFunction = int (*)();

TEST(SharedLibTest, LoadsResolvesAndReallyUnloadsALibrary) {
    SharedLib lib(testLibrary, false);
    EXPECT_EQ(testLibrary, lib.getName());
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(nullptr, lib.getSymbol("navu_toolkit_test_answer"));
    EXPECT_FALSE(isMapped(testLibrary));

    ASSERT_TRUE(lib.load());
    EXPECT_TRUE(lib.isLoaded());
    // A second load must not take a second reference, or the unload below
    // would leave the library mapped.
    EXPECT_TRUE(lib.load());
    auto answer = reinterpret_cast<AnswerFunction>(lib.getSymbol("navu_toolkit_test_answer"));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(nullptr, lib.getSymbol("navu_toolkit_test_absent"));
    EXPECT_EQ(nullptr, lib.getSymbol(""));
    // Loaded locally: the library's symbols do not join the global namespace.
    EXPECT_EQ(nullptr, ::dlsym(RTLD_DEFAULT, "navu_toolkit_test_answer"));

    EXPECT_TRUE(lib.unload());
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_FALSE(isMapped(testLibrary));
    EXPECT_EQ(nullptr, lib.getSymbol("navu_toolkit_test_answer"));
    EXPECT_TRUE(lib.unload());
    EXPECT_EQ("", lib.getLastError());

    EXPECT_TRUE(lib.load());
    EXPECT_TRUE(isMapped(testLibrary));
}

TEST(SharedLibTest, DeletingALoadedHandleUnloadsTheLibrary) {
    {
        SharedLib lib(testLibrary, true);
        ASSERT_TRUE(lib.isLoaded());
        ASSERT_TRUE(isMapped(testLibrary));
    }
    EXPECT_FALSE(isMapped(testLibrary));
}

struct LoadFailure {
    const char* description;
    std::string path;
    std::string expectedError;
};

void PrintTo(const LoadFailure& failure, std::ostream* stream) {
    *stream << failure.description;
}

class SharedLibLoadFailureTest : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(SharedLibLoadFailureTest, KeepsTheReasonAndStaysUnloaded) {
    const LoadFailure& failure = GetParam();
    SharedLib lib(failure.path, true);
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(failure.expectedError, lib.getLastError());

    EXPECT_FALSE(lib.load());
    EXPECT_EQ(nullptr, lib.getSymbol("navu_toolkit_test_calls_missing"));
    EXPECT_EQ(failure.expectedError, lib.getLastError());
    EXPECT_TRUE(lib.unload());
    EXPECT_EQ(failure.expectedError, lib.getLastError());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SharedLibLoadFailureTest,
    ::testing::Values(
        LoadFailure{"missingFile", testLibrary + ".missing",
                    testLibrary + ".missing: cannot open shared object file: No such file or directory"},
        // Resolving every symbol at load time turns a missing function into a load failure.
        LoadFailure{"unresolvedSymbol", unresolvedLibrary,
                    unresolvedLibrary + ": undefined symbol: navu_toolkit_test_missing"},
        // An empty name would otherwise open the main program.
        LoadFailure{"emptyPath", "", "Kein Bibliothekspfad angegeben"}),
    [](const ::testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.description); });

}  // namespace
