// Libraries whose run path or needed names make the loader search the
// current directory are refused before the loader sees them, and a library
// planted there never runs; run paths of absolute folders and of the
// library's own folder pass. Windows keeps the current directory out of a
// plugin's search by the flags it loads with (tests/windows).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "tests/support/PluginTree.h"
#include "toolkit/SharedLib.h"

namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

const std::string kFixtures = NAVU_TEST_BINARY_DIR "/searchpath";
const std::string kPlantedDependency = kFixtures + "/planted/libnavuSearchDependency.so";
const char* const kPlantedMark = "planted-constructor-ran";

// The process's current directory moved to a directory of the test's own for as long as it lives.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) : previous(fs::current_path()) { fs::current_path(path); }
    ~CurrentDirectory() { fs::current_path(previous); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path previous;
};

struct RefusedLibrary {
    const char* name;
    // Where below the current directory the loader would find the planted
    // dependency; null where the folder depends on the system ($LIB).
    const char* plantedIn;
    const char* reason;
};

void PrintTo(const RefusedLibrary& library, std::ostream* stream) {
    *stream << library.name;
}

const char* const kNotAbsolute =
    "\", der nicht absolut ist: der Lader suchte dort im aktuellen Verzeichnis des Prozesses (Abhilfe: einen "
    "absoluten Pfad oder $ORIGIN/... als Laufzeitpfad binden)";

const RefusedLibrary kRefused[] = {
    {"runPathDot", ".", "Der Eintrag DT_RUNPATH nennt den Suchpfad \"."},
    {"runPathEmpty", ".", "Der Eintrag DT_RUNPATH nennt den Suchpfad \""},
    {"runPathLib", "lib", "Der Eintrag DT_RUNPATH nennt den Suchpfad \"lib"},
    {"runPathLibToken", nullptr, "Der Eintrag DT_RUNPATH nennt den Suchpfad \"$LIB"},
    {"oldRunPathLib", "lib", "Der Eintrag DT_RPATH nennt den Suchpfad \"lib"},
    {"neededRelative", ".",
     "Der Eintrag DT_NEEDED nennt den relativen Pfad \"./libnavuSearchDependency.so\", den der Lader im aktuellen "
     "Verzeichnis des Prozesses suchte (Abhilfe: die Bibliothek ueber ihren soname oder mit -l binden)"},
};

class CurrentDirectorySearch : public ::testing::TestWithParam<RefusedLibrary> {};

INSTANTIATE_TEST_SUITE_P(Rules, CurrentDirectorySearch, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedLibrary>& info) { return info.param.name; });

TEST_P(CurrentDirectorySearch, IsRefusedWithTheEntryAndThePlantedLibraryNeverRuns) {
    const RefusedLibrary& row = GetParam();
    navutest::PluginTree plugins;
    const std::string path = plugins.addCopy(kFixtures + "/" + row.name + ".so", "checkSearch.dll");
    navutest::PluginTree workingDirectory;
    if (row.plantedIn != nullptr) {
        workingDirectory.addCopy(kPlantedDependency, std::string(row.plantedIn) + "/libnavuSearchDependency.so");
    }
    const CurrentDirectory inIt(workingDirectory.root());

    navu::tools::SharedLib library(path, false);
    EXPECT_FALSE(library.load());
    std::string reason = row.reason;
    if (reason.find("DT_NEEDED") == std::string::npos) {
        reason += kNotAbsolute;
    }
    EXPECT_EQ(library.getLastError(), path + ": " + reason);
    EXPECT_FALSE(navutest::isMapped(path));
    EXPECT_FALSE(fs::exists(kPlantedMark));

    // The loader itself takes the planted library: what the check keeps out.
    if (row.plantedIn != nullptr) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << ::dlerror();
        EXPECT_TRUE(fs::exists(kPlantedMark));
    }
}

TEST(CurrentDirectorySearch, LeavesOutTheLibrarysOwnFolderAndAbsoluteFolders) {
    navutest::PluginTree plugins;
    const std::string beside = plugins.addCopy(kFixtures + "/runPathOrigin.so", "checkOrigin.dll");
    plugins.addCopy(kFixtures + "/lib/libnavuSearchDependency.so", "lib/libnavuSearchDependency.so");
    const std::string absolute = plugins.addCopy(kFixtures + "/runPathOptLib.so", "checkOptLib.dll");
    navutest::PluginTree workingDirectory;
    workingDirectory.addCopy(kPlantedDependency, "lib/libnavuSearchDependency.so");
    workingDirectory.addCopy(kPlantedDependency, "libnavuSearchDependency.so");
    const CurrentDirectory inIt(workingDirectory.root());

    // Passed by the check, so the loader's own reason is what comes back;
    // first, as the loader would find the dependency by name once loaded.
    navu::tools::SharedLib fromOpt(absolute, false);
    EXPECT_FALSE(fromOpt.load());
    EXPECT_NE(fromOpt.getLastError().find("libnavuSearchDependency.so: cannot open shared object file"),
              std::string::npos)
        << fromOpt.getLastError();

    navu::tools::SharedLib fromOrigin(beside, false);
    ASSERT_TRUE(fromOrigin.load()) << fromOrigin.getLastError();
    const auto answer = reinterpret_cast<int (*)()>(fromOrigin.getSymbol("navu_search_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    EXPECT_FALSE(fs::exists(kPlantedMark));
}

#endif

}  // namespace
