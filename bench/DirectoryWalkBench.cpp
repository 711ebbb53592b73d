// The plugin search over a tree of 10,000 files in 500 directories, against a
// plain opendir/readdir walk that trusts the entry type readdir reports. Both
// run in every iteration, taking turns at going first.

#include <dirent.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchManager.h"
#include "bench/BenchWorkspace.h"
#include "bench/PairedTiming.h"
#include "bench/QuietLogging.h"
#include "bench/TargetSummary.h"
#include "toolkit/Logger.h"

namespace navubench {

namespace {

// Case is ignored. The least length of 9 is "check" plus ".dll", so the two tests never share
// characters and name + length - 4 stays inside the string: "Check.DLL" passes, while "check.dl"
// with 8 is turned down before either comparison.
bool isPluginFileName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= 9 && ::strncasecmp(name, "check", 5) == 0 && ::strcasecmp(name + length - 4, ".dll") == 0;
}

// Appends to `pluginFiles` without clearing it, so the recursion can gather into one list. A
// directory that can't be opened adds nothing and stops nothing. Each level keeps its handle open
// while it descends, so open descriptors grow with the depth of the tree.
void walkDirectory(const std::string& directory, std::vector<std::string>& pluginFiles) {
    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(handle)) {
        if (entry->d_type == DT_DIR) {
            // Without this test the walk would enter the same directory again, or climb out of the
            // root.
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                walkDirectory(directory + "/" + entry->d_name, pluginFiles);
            }
        } else if (entry->d_type == DT_REG && isPluginFileName(entry->d_name)) {
            pluginFiles.push_back(directory + "/" + entry->d_name);
        }
    }
    ::closedir(handle);
}

// The closing message of the library's search, which names the plugins found.
std::string searchResult(BenchManager& manager, const std::string& root) {
    navu::tools::Logger* logger = navu::tools::Logger::getInstance("navu.plugin2");
    std::string lastMessage;
    logger->setThreshold(NAVU_LOG_INFO);
    logger->setSink([&lastMessage](navu_log_level_t, const std::string& text) { lastMessage = text; });
    manager.searchPluginsRecursively(root);
    logger->setSink(nullptr);
    logger->setThreshold(kAllLevelsDisabled);
    manager.destroyPlugins();
    return lastMessage;
}

void directoryWalk(benchmark::State& state) {
    const std::string& root = BenchWorkspace::instance().walkTree();
    BenchManager manager(nullptr);
    const std::string expected = "navu::plugin2::PluginManager::searchPluginsRecursively  " +
                                 std::to_string(BenchWorkspace::kWalkPlugins) + " Plugins gefunden";
    if (searchResult(manager, root) != expected) {
        state.SkipWithError("the search did not find every plugin file");
        return;
    }
    std::vector<std::string> pluginFiles;
    runPaired(
        state, [&manager] { manager.destroyPlugins(); },
        [&manager, &root] {
            manager.searchPluginsRecursively(root);
            return true;
        },
        [&pluginFiles, &root] {
            pluginFiles.clear();
            walkDirectory(root, pluginFiles);
            return pluginFiles.size() == static_cast<std::size_t>(BenchWorkspace::kWalkPlugins);
        });
    state.SetItemsProcessed(state.iterations() * BenchWorkspace::kWalkFiles);
}

// runPaired reports the library's time alone; without manual time the figure would also take in
// the baseline and the preparation.
BENCHMARK(directoryWalk)->Unit(benchmark::kMicrosecond)->UseManualTime();

[[maybe_unused]] const bool kTargetsRegistered =
    TargetSummary::add({"3 directory walk, 10,000 files in 500 directories, vs raw walk",
                        TargetSummary::counter("directoryWalk", "ratio"), "x", TargetCheck::Bound::atMost, 1.3});

}  // namespace

}  // namespace navubench
