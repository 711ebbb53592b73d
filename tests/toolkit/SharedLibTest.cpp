#include "toolkit/SharedLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"

namespace {

using navu::tools::SharedLib;
using navutest::isMapped;

const std::string kTestLibrary = NAVU_TOOLKIT_TEST_LIB;
const std::string kUnresolvedLibrary = NAVU_TOOLKIT_UNRESOLVED_TEST_LIB;
const std::string kMissingDependencyLibrary = NAVU_TOOLKIT_MISSING_DEPENDENCY_TEST_LIB;

using AnswerFunction = int (*)();

TEST(SharedLibTest, LoadsResolvesAndReallyUnloadsALibrary) {
    SharedLib lib(kTestLibrary, false);
    EXPECT_EQ(kTestLibrary, lib.getName());
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(nullptr, lib.getSymbol("navu_toolkit_test_answer"));
    EXPECT_FALSE(isMapped(kTestLibrary));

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
#ifndef _WIN32
    // Loaded locally: the library's symbols do not join the global namespace.
    EXPECT_EQ(nullptr, ::dlsym(RTLD_DEFAULT, "navu_toolkit_test_answer"));
#endif

    EXPECT_TRUE(lib.unload());
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_FALSE(isMapped(kTestLibrary));
    EXPECT_EQ(nullptr, lib.getSymbol("navu_toolkit_test_answer"));
    EXPECT_TRUE(lib.unload());
    EXPECT_EQ("", lib.getLastError());

    EXPECT_TRUE(lib.load());
    EXPECT_TRUE(isMapped(kTestLibrary));
}

// Each name asked for twice, the second answer coming from the cache: names
// that are beginnings of others, and names held in a cache entry and beside it.
TEST(SharedLibTest, TellsCachedSymbolsApartByTheirWholeNames) {
    struct Case {
        std::string name;
        int answer;  // 0: not exported
    };
    const std::vector<Case> cases = {
        {"navu_toolkit_test_answer", 42},
        {"navu_toolkit_test_answe", 0},
        {"navu_toolkit_test_answer_forty_bytes_abcd", 41},
        {"navu_toolkit_test_answer_forty_bytes_abc", 40},
        {"navu_toolkit_test_answer_forty_bytes_abcde", 0},
        {"navu_toolkit_test_answer_with_a_name_longer_than_forty_bytes", 60},
        {"navu_toolkit_test_answer_with_a_name_longer_than_forty_byteS", 0},
        {"navu_toolkit_test_answer_with_a_name_longer_than_forty_bytes_", 0},
    };
    SharedLib lib(kTestLibrary, true);
    ASSERT_TRUE(lib.isLoaded());
    for (int round = 0; round < 2; ++round) {
        for (const Case& symbol : cases) {
            SCOPED_TRACE(symbol.name);
            auto function = reinterpret_cast<AnswerFunction>(lib.getSymbol(symbol.name));
            if (symbol.answer == 0) {
                EXPECT_EQ(nullptr, function);
            } else {
                ASSERT_NE(nullptr, function);
                EXPECT_EQ(symbol.answer, function());
            }
        }
    }
}

TEST(SharedLibTest, DeletingALoadedHandleUnloadsTheLibrary) {
    {
        SharedLib lib(kTestLibrary, true);
        ASSERT_TRUE(lib.isLoaded());
        ASSERT_TRUE(isMapped(kTestLibrary));
    }
    EXPECT_FALSE(isMapped(kTestLibrary));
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

#ifdef _WIN32
// ERROR_MOD_NOT_FOUND (126) in the system's words: the loader's answer both
// for a missing file and for a library whose imported DLL is missing.
const LoadFailure kMissingFile{"missingFile", kTestLibrary + ".missing",
                               kTestLibrary +
                                   ".missing: " + navutest::windowsErrorText(126, kTestLibrary + ".missing")};
// A DLL cannot leave a function undefined; it fails to resolve at load when
// a DLL it imports from is nowhere on the search path. The loader names only
// the library it was given; the message adds the import that is missing.
const LoadFailure kUnresolvedLibraryFailure{"unresolvedImport", kUnresolvedLibrary,
                                            kUnresolvedLibrary + ": " +
                                                navutest::windowsErrorText(126, kUnresolvedLibrary) +
                                                " (fehlendes Modul: toolkitUnreachableImportLib.dll)"};
#else
const LoadFailure kMissingFile{"missingFile", kTestLibrary + ".missing",
                               kTestLibrary + ".missing: cannot open shared object file: No such file or directory"};
// Resolving every symbol at load time turns a missing function into a load failure.
const LoadFailure kUnresolvedLibraryFailure{"unresolvedSymbol", kUnresolvedLibrary,
                                            kUnresolvedLibrary + ": undefined symbol: navu_toolkit_test_missing"};
// The loader names the library that it cannot find.
const LoadFailure kMissingDependencyFailure{
    "missingDependency", kMissingDependencyLibrary,
    "libtoolkitUnreachableImportLib.so: cannot open shared object file: No such file or directory"};
#endif

const std::vector<LoadFailure> kFailures = {kMissingFile, kUnresolvedLibraryFailure,
#ifndef _WIN32
                                            kMissingDependencyFailure,
#endif
                                            // An empty name would otherwise open the main program.
                                            LoadFailure{"emptyPath", "", "Kein Bibliothekspfad angegeben"}};

INSTANTIATE_TEST_SUITE_P(Failures, SharedLibLoadFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<LoadFailure>& info) {
                             return std::string(info.param.description);
                         });

// A handle stands for the file it first loaded: once that file is replaced
// or written to, the handle loads nothing, while a new handle loads the new file.
struct FileChange {
    const char* name;
    void (*change)(const std::string& path);
};

void PrintTo(const FileChange& change, std::ostream* stream) {
    *stream << change.name;
}

class SharedLibFileChangeTest : public ::testing::TestWithParam<FileChange> {};

INSTANTIATE_TEST_SUITE_P(Changes, SharedLibFileChangeTest,
                         ::testing::Values(FileChange{"renamedOver",
                                                      [](const std::string& path) {
                                                          std::filesystem::copy_file(kTestLibrary, path + ".new");
                                                          std::filesystem::rename(path + ".new", path);
                                                      }},
                                           FileChange{"writtenInPlace",
                                                      [](const std::string& path) {
                                                          std::ofstream(path, std::ios::binary | std::ios::app)
                                                              << "tail";
                                                      }}),
                         [](const ::testing::TestParamInfo<FileChange>& info) { return std::string(info.param.name); });

TEST_P(SharedLibFileChangeTest, RefusesAChangedFileUntilANewHandleLoadsIt) {
    navutest::PluginTree tree;
    const std::string path = tree.path("library" + std::filesystem::path(kTestLibrary).extension().string());
    std::filesystem::copy_file(kTestLibrary, path);
    SharedLib lib(path, true);
    ASSERT_TRUE(lib.isLoaded());
    EXPECT_FALSE(lib.isFileChanged());
    ASSERT_TRUE(lib.unload());

    GetParam().change(path);

    EXPECT_FALSE(lib.load());
    EXPECT_TRUE(lib.isFileChanged());
    EXPECT_EQ(lib.getLastError(), path + ": Die Datei wurde seit dem ersten Laden ersetzt oder veraendert");
    EXPECT_FALSE(isMapped(path));
    SharedLib fresh(path, true);
    EXPECT_TRUE(fresh.isLoaded()) << fresh.getLastError();
    EXPECT_FALSE(fresh.isFileChanged());
}

}  // namespace
