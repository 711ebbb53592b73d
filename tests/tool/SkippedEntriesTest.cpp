// Entries of the plugin tree that the library's directory reading leaves
// out: the doctor names each that may have been meant for it, with why.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/PluginTree.h"
#include "tests/tool/ToolFixture.h"
#include "tests/tool/ToolRun.h"

namespace {

#ifndef _WIN32

using Findings = std::vector<std::pair<std::string, std::string>>;

// The file and message of every "skipped" finding, in the report's order.
Findings skippedOf(const std::string& report) {
    // Parsing throws when the report is not JSON, an empty one included, and at() throws when a
    // key is missing. Either way the calling test fails instead of seeing an empty list.
    Findings skipped;
    const nlohmann::json document = nlohmann::json::parse(report);
    for (const nlohmann::json& problem : document.at("problems")) {
        if (problem.at("check") == "skipped") {
            skipped.emplace_back(problem.at("file"), problem.at("message"));
        }
    }
    return skipped;
}

TEST(SkippedEntries, LinksToNothingAndPipesNamedLikePluginsAreWarnedAboutWithWhy) {
    navutest::PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkFixtureGood.dll");
    tree.addDirectory("sub");
    // A relative link target is looked up from the folder that holds the link. Neither this target
    // nor the next one is created, so both links lead nowhere.
    ASSERT_EQ(::symlink("checkRemoved.dll", tree.path("checkGone.dll").c_str()), 0);
    ASSERT_EQ(::symlink("missing-folder", tree.path("updates").c_str()), 0);
    // The target names the link itself inside sub, so following it ends in the system's error for
    // too many links rather than in a missing file.
    ASSERT_EQ(::symlink("checkLoop.dll", tree.path("sub/checkLoop.dll").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.path("sub/checkPipe.dll").c_str(), 0600), 0);
    // Not named like a plugin, and no link: nothing to say.
    ASSERT_EQ(::mkfifo(tree.path("notes.fifo").c_str(), 0600), 0);

    const tooltest::ToolRun result = tooltest::runTool({"doctor", tree.root(), "--json"});

    // The comparison depends on order: the entries of the root come first, then those of sub. The
    // fixture plugin and notes.fifo must not turn up at all.
    const Findings expected = {
        {"checkGone.dll",
         "is a symbolic link to something that does not exist: the library skips it though it is named like a plugin "
         "file"},
        {"updates", "is a symbolic link to something that does not exist: the library skips it"},
        {"sub/checkLoop.dll",
         "is a symbolic link that cannot be followed (Too many levels of symbolic links): the library skips it "
         "though it is named like a plugin file"},
        {"sub/checkPipe.dll", "is a named pipe: the library skips it though it is named like a plugin file"},
    };
    EXPECT_EQ(skippedOf(result.out), expected) << result.out;
    // Skipped entries are warnings, so they leave the exit status at 0.
    EXPECT_EQ(result.status, 0);
}

#ifdef __linux__
// The tool run as root would read any folder: it runs without the
// capabilities that pass over file permissions, as any other user would.
tooltest::ToolRun runToolWithoutPermissionOverride(const std::vector<std::string>& arguments,
                                                   const std::string& outPath) {
    // The child changes only itself between fork and execv, so the test process keeps its own
    // standard output and capabilities.
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Dropping from the bounding set limits what the program started by execv can gain. The
        // call itself needs a privilege that an ordinary user lacks. Any failure in this condition
        // ends the child with 99, which the test takes as a reason to skip.
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::prctl(PR_CAPBSET_DROP, 1 /* CAP_DAC_OVERRIDE */) != 0 ||
            ::prctl(PR_CAPBSET_DROP, 2 /* CAP_DAC_READ_SEARCH */) != 0) {
            ::_exit(99);
        }
        std::vector<std::string> words;
        // The pointers in argv refer to the strings in words, so both must stay in scope until
        // execv has replaced the process.
        std::vector<char*> argv = tooltest::toolCommandLine(arguments, words);
        ::execv(NAVU_TOOL_PATH, argv.data());
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The run's out stays empty, because the report went to the file at outPath. The status is 98
    // when execv failed and -1 when a signal ended the child.
    tooltest::ToolRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SkippedEntries, AFolderTheLibraryCannotReadIsWarnedAboutWithWhy) {
    navutest::PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkFixtureGood.dll");
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "locked/checkInside.dll");
    // Mode 0 takes the read and search permission from the owner too, so checkInside.dll cannot be
    // found and only the folder itself is reported.
    ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
    // The report goes to a second tree, so that its file does not become an entry of the tree
    // under examination.
    navutest::PluginTree output;
    const std::string outPath = output.path("report.json");

    // The folder gets its permissions back straight after the run, before the skip or a failed
    // check can leave the test, so that it can be emptied again.
    const tooltest::ToolRun result = runToolWithoutPermissionOverride({"doctor", tree.root(), "--json"}, outPath);
    ::chmod(tree.path("locked").c_str(), 0700);
    if (result.status == 99) {
        GTEST_SKIP() << "cannot give up the capabilities that pass over file permissions";
    }

    std::ifstream file(outPath);
    const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Findings expected = {
        {"locked", "is a folder the library cannot read (Permission denied): it registers no plugin file in it"}};
    EXPECT_EQ(skippedOf(report), expected) << report;
    EXPECT_EQ(result.status, 0);
}
#endif

#endif

}  // namespace
