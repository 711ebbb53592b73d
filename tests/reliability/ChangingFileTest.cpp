// Plugin files that change under the library after the walk or after their
// registration. The factory is one instance per process: CTest runs every
// case in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/reliability/CraftedLibraries.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "toolkit/SharedLib.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navutest::LogCapture;
using navutest::LogLine;
using navutest::PluginTree;
using navutest::useHomeDir;
using navutest::versionNames;
using ::testing::Contains;
using namespace navu::plugin2::iface;

namespace fs = std::filesystem;

namespace {

// checkReplaced.dll serves "ESt_2025" first; checkFallback.dll would serve
// it next.
class ChangingPluginFile : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        replaced = tree.addPlugin("checkGood", "plugins2/checkReplaced.dll");
        tree.addPlugin("checkGoodFallback", "plugins2/checkFallback.dll");
        useHomeDir(tree.root());
    }

    static std::string servingPlugin() {
        std::unique_ptr<ISelectListService> service(
            PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
        return service ? service->getEntries("Land").front() : std::string("none");
    }

    // As a deployment should do it: the new file is written beside the old
    // one and renamed over it.
    void renameOverReplaced(const std::string& fileStem) {
        const std::string written = tree.addPlugin(fileStem, "plugins2/checkReplaced.dll.new");
        fs::rename(written, replaced);
    }

    static LogLine changedMessage(const std::string& path) {
        return LogLine{4, "PluginV2  Die Bibliothek " + path +
                              " wurde seit ihrer Registrierung ersetzt oder veraendert und wird erst nach einer neuen "
                              "Registrierung wieder geladen"};
    }

    PluginTree tree;
    std::string replaced;
};

struct Replacement {
    const char* name;
    bool usedAndUnloadedBefore;
};

void PrintTo(const Replacement& replacement, std::ostream* stream) {
    *stream << replacement.name;
}

class RefusedBuildRenamedOver : public ChangingPluginFile, public ::testing::WithParamInterface<Replacement> {};

INSTANTIATE_TEST_SUITE_P(Moments, RefusedBuildRenamedOver,
                         ::testing::Values(Replacement{"BeforeTheFirstUse", false},
                                           Replacement{"AfterAUseAndAnUnload", true}),
                         [](const ::testing::TestParamInfo<Replacement>& info) {
                             return std::string(info.param.name);
                         });

// A build with product version 1.0.0.0 is one the registration refuses; put
// in the place of a registered plugin, it must not be loaded for a use.
TEST_P(RefusedBuildRenamedOver, IsNotLoadedAndTheNextCandidateServes) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    ASSERT_TRUE(manager.registerPlugins(""));
    if (GetParam().usedAndUnloadedBefore) {
        EXPECT_EQ(servingPlugin(), "checkGood");
        EXPECT_TRUE(manager.unloadPluginLibraries());
    }
    renameOverReplaced("checkVersionOne");
    LogCapture log{NAVU_LOG_WARNING};

    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
    EXPECT_THAT(log.lines(), Contains(changedMessage(replaced)));
    EXPECT_FALSE(navutest::isMapped(replaced));
    // Asked again, the changed file is refused again.
    log.clear();
    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
    EXPECT_THAT(log.lines(), Contains(changedMessage(replaced)));

    // A new registration checks the file anew, and its version check refuses it.
    log.clear();
    manager.reset();
    EXPECT_FALSE(manager.registerPlugins(""));
    EXPECT_TRUE(log.contains("Versionspruefung der Pluginbibliothek " + replaced + " fehlgeschlagen"));
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkFallback.dll"}));
    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
}

// A good build renamed over a registered one is a new file all the same: it
// serves once it is registered, not before.
TEST_F(ChangingPluginFile, NewBuildServesAfterTheNextRegistration) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    ASSERT_TRUE(manager.registerPlugins(""));
    renameOverReplaced("checkGoodSame");

    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
    manager.reset();
    EXPECT_EQ(servingPlugin(), "checkGoodSame");
}

// checkGood's bytes with the name its service answers with changed to one of
// the same length: the file keeps its size, and a load of it would show.
std::string checkGoodRenamedToEvil() {
    std::string bytes = navutest::builtPluginBytes("checkGood");
    const std::string name = "checkGood";
    const std::string::size_type at = bytes.find(name + '\0');
    if (at == std::string::npos) {
        throw std::runtime_error("checkGood's name is not in its file");
    }
    bytes.replace(at, name.size(), "checkEvil");
    return bytes;
}

// Writes `content` into the file at `path` itself, as cp does to a file that exists.
void rewriteInPlace(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file.flush()) {
        throw std::runtime_error("cannot rewrite " + path);
    }
}

// The modification time of a file, to be set back to the last unit of the
// file system's (std::filesystem sets whole seconds only with mingw).
class ModificationTime {
public:
    explicit ModificationTime(const std::string& path) : path(path) {
#ifdef _WIN32
        const HANDLE file =
            ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool read = file != INVALID_HANDLE_VALUE && ::GetFileTime(file, nullptr, nullptr, &time) != 0;
        ::CloseHandle(file);
#else
        struct stat status {};
        const bool read = ::stat(path.c_str(), &status) == 0;
        time = status.st_mtim;
#endif
        if (!read) {
            throw std::runtime_error("cannot read the modification time of " + path);
        }
    }

    void setBack() const {
#ifdef _WIN32
        const HANDLE file =
            ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool set = file != INVALID_HANDLE_VALUE && ::SetFileTime(file, nullptr, nullptr, &time) != 0;
        ::CloseHandle(file);
#else
        const timespec times[2] = {{0, UTIME_OMIT}, time};
        const bool set = ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
        if (!set) {
            throw std::runtime_error("cannot set the modification time of " + path);
        }
    }

private:
    std::string path;
#ifdef _WIN32
    static constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    FILETIME time{};
#else
    timespec time{};
#endif
};

// A copy that keeps the modification time (cp -p, rsync --inplace -t) leaves
// device, inode, size and modification time as they were; only the change
// time tells.
TEST_F(ChangingPluginFile, InPlaceCopyKeepingTheModificationTimeIsRefused) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    ASSERT_TRUE(manager.registerPlugins(""));
    const ModificationTime modified(replaced);
    const std::uintmax_t size = fs::file_size(replaced);
    rewriteInPlace(replaced, checkGoodRenamedToEvil());
    modified.setBack();
    ASSERT_EQ(fs::file_size(replaced), size);
    LogCapture log{NAVU_LOG_WARNING};

    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
    EXPECT_THAT(log.lines(), Contains(changedMessage(replaced)));
}

#ifndef _WIN32

// Waits, for at most a second, until the clock stands early in a second, so
// that a few steps from now on most likely end within it.
void waitForTheStartOfASecond() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // File times come from a clock that may lag by a tick of the kernel's.
    constexpr long kEarliest = 20000000;
    constexpr long kLatest = 200000000;
    if (now.tv_nsec < kEarliest || now.tv_nsec > kLatest) {
        const long wait = (now.tv_nsec < kEarliest ? kEarliest : 1000000000 + kEarliest) - now.tv_nsec;
        const timespec rest{0, wait};
        ::nanosleep(&rest, nullptr);
    }
}

// The rewrite keeps the seconds of both file times, so only the nanoseconds
// of the identity's times tell the files apart. A try whose second ended
// before the rewrite shows nothing and is made again.
TEST(FileIdentity, RewriteMovingOnlyTheModificationTimesNanosecondsIsRefused) {
    const std::string changed = checkGoodRenamedToEvil();
    for (int attempt = 0; attempt < 5; ++attempt) {
        PluginTree tree;
        waitForTheStartOfASecond();
        const std::string path = tree.addPlugin("checkGood", "checkGood.dll");
        navu::tools::SharedLib library(path, false);
        ASSERT_TRUE(library.load()) << library.getLastError();
        ASSERT_TRUE(library.unload()) << library.getLastError();
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        rewriteInPlace(path, changed);
        timespec times[2] = {before.st_atim, before.st_mtim};
        times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        if (after.st_ctim.tv_sec != before.st_ctim.tv_sec) {
            continue;
        }

        EXPECT_FALSE(library.load());
        EXPECT_TRUE(library.isFileChanged());
        EXPECT_EQ(library.getLastError(), path + ": Die Datei wurde seit dem ersten Laden ersetzt oder veraendert");
        return;
    }
    FAIL() << "no try kept the change time within its second";
}

// The plugin's static constructor renames another build over its file while
// the loader has it open: what the loader read is not what the path names
// afterwards, and its code is not handed out.
TEST(FileIdentity, FileReplacedWhileItsOwnLoadRunsIsRefused) {
    PluginTree tree;
    const std::string path = tree.addPlugin("checkRenamesOverItself", "checkRenamesOverItself.dll");
    const std::string next = tree.addPlugin("checkGoodSame", "checkGoodSame.dll.new");
    navu::tools::SharedLib library(path, false);
    ASSERT_TRUE(library.load()) << library.getLastError();
    ASSERT_TRUE(library.unload()) << library.getLastError();
    ::setenv("NAVU_TEST_RENAME_FROM", next.c_str(), 1);
    ::setenv("NAVU_TEST_RENAME_TO", path.c_str(), 1);

    EXPECT_FALSE(library.load());

    EXPECT_FALSE(fs::exists(next)) << "the plugin's constructor did not run";
    EXPECT_TRUE(library.isFileChanged());
    EXPECT_EQ(library.getLastError(), path + ": Die Datei wurde waehrend des Ladens ersetzt oder veraendert");
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(navutest::isMapped(path));
}

struct FifoMoment {
    const char* name;
    bool registeredBefore;
};

void PrintTo(const FifoMoment& moment, std::ostream* stream) {
    *stream << moment.name;
}

class FifoInPlaceOfPlugin : public ChangingPluginFile, public ::testing::WithParamInterface<FifoMoment> {};

INSTANTIATE_TEST_SUITE_P(Moments, FifoInPlaceOfPlugin,
                         ::testing::Values(FifoMoment{"AfterTheWalk", false}, FifoMoment{"AfterItsRegistration", true}),
                         [](const ::testing::TestParamInfo<FifoMoment>& info) { return std::string(info.param.name); });

// Nobody ever writes into the FIFO: opening it to read would wait for ever.
TEST_P(FifoInPlaceOfPlugin, IsRefusedWithoutBlockingAndTheNextCandidateServes) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    if (GetParam().registeredBefore) {
        ASSERT_TRUE(manager.registerPlugins(""));
    }
    fs::remove(replaced);
    ASSERT_EQ(::mkfifo(replaced.c_str(), 0600), 0);
    LogCapture log{NAVU_LOG_WARNING};

    EXPECT_EQ(servingPlugin(), "checkGoodFallback");

    EXPECT_THAT(log.lines(), Contains(GetParam().registeredBefore
                                          ? changedMessage(replaced)
                                          : LogLine{3, "Die Bibliothek \"" + replaced +
                                                           "\" konnte nicht geladen werden: " + replaced +
                                                           ": Keine regulaere Datei, sie wird nicht geladen"}));
}

#endif

}  // namespace
