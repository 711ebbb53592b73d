// What was verified is what the loader maps: a library that passed the
// digest list and an unlisted build renamed over its path in turn, loaded
// all the while, never runs the unlisted build.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/PluginTree.h"
#include "toolkit/DigestListVerifier.h"
#include "toolkit/SharedLib.h"

namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

const std::string kFixtures = NAVU_TEST_BINARY_DIR "/searchpath";

TEST(VerifiedLoad, NeverRunsAnUnlistedFileRenamedOverTheVerifiedOne) {
    navutest::PluginTree tree;
    tree.addCopy(kFixtures + "/genuine.sha256", "genuine.sha256");
    // Both masters stay outside plugins, so the renaming thread has a source for each build that
    // its own renames never touch.
    const std::string genuine = tree.addCopy(kFixtures + "/lib/libnavuSearchDependency.so", "masters/genuine.so");
    const std::string planted = tree.addCopy(kFixtures + "/planted/libnavuSearchDependency.so", "masters/planted.so");
    const std::string path = tree.addCopy(genuine, "plugins/libnavuSearchDependency.so");
    const fs::path previousDirectory = fs::current_path();
    // The marker file checked at the end has a relative name, so the working directory must be the
    // tree before any library is loaded.
    fs::current_path(tree.root());
    navu::tools::LibraryVerifier::install(
        std::make_shared<navu::tools::DigestListVerifier>(tree.path("genuine.sha256"), tree.path("plugins")));

    constexpr int kRounds = 400;
    std::atomic<bool> loading{true};
    std::thread renamer([&] {
        for (int round = 0; loading.load(); ++round) {
            const std::string next = tree.path("plugins/next.so");
            fs::copy_file(round % 2 == 0 ? planted : genuine, next, fs::copy_options::overwrite_existing);
            // Renaming swaps the directory entry in one step, so path names a complete file at
            // each moment; copying straight onto it would rewrite a file that a load may have
            // open.
            fs::rename(next, path);
        }
    });
    int loaded = 0;
    // A load may fail here, since the unlisted build may lie at path; successes are counted, not
    // asserted. An ASSERT before the join would return with the thread still joinable, which
    // terminates the program.
    for (int round = 0; round < kRounds; ++round) {
        navu::tools::SharedLib library(path, false);
        if (library.load()) {
            ++loaded;
            EXPECT_NE(library.getSymbol("navu_search_dependency"), nullptr);
        }
    }
    loading = false;
    renamer.join();
    navu::tools::LibraryVerifier::install(nullptr);

    EXPECT_FALSE(fs::exists("planted-constructor-ran"));
    // With no successful load, the check for the marker would pass without proving anything.
    EXPECT_GT(loaded, 0);
    fs::current_path(previousDirectory);
}

// The iteration holds a descriptor of its own on /proc/self/fd and counts it too, so a result
// means something only when compared with another one.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The descriptor a verified library is loaded through lives as long as the
// library is mapped, and goes with it: two handles on one library share it.
TEST(VerifiedLoad, KeepsTheDescriptorWhileMappedAndClosesItWithTheLastUnload) {
    navutest::PluginTree tree;
    tree.addCopy(kFixtures + "/genuine.sha256", "genuine.sha256");
    const std::string path = tree.addCopy(kFixtures + "/lib/libnavuSearchDependency.so", "libnavuSearchDependency.so");
    navu::tools::LibraryVerifier::install(
        std::make_shared<navu::tools::DigestListVerifier>(tree.path("genuine.sha256"), tree.root()));
    const std::size_t before = openDescriptors();
    {
        // Passing true loads in the constructor, which is why no load() call follows.
        navu::tools::SharedLib first(path, true);
        navu::tools::SharedLib second(path, true);
        ASSERT_TRUE(first.isLoaded()) << first.getLastError();
        ASSERT_TRUE(second.isLoaded()) << second.getLastError();
        EXPECT_EQ(openDescriptors(), before + 1);
        EXPECT_TRUE(first.unload());
        EXPECT_TRUE(navutest::isMapped(path));
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    // Nothing unloaded second by hand; the end of its scope must have given up the last use.
    EXPECT_FALSE(navutest::isMapped(path));
    EXPECT_EQ(openDescriptors(), before);
    navu::tools::LibraryVerifier::install(nullptr);
}

#endif

}  // namespace
