// Plugins that hang, leave a daemon behind, print, exit, abort or crash
// while they initialise, run through every command: each command reports
// each of them for its file, finishes, writes valid JSON and exits with its
// documented status. (On Windows the C runtime's abort is an exit with
// status 3, a crash an exception code, and no plugin forks.)

#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"
#include "tests/tool/ToolFixture.h"
#include "tests/tool/ToolRun.h"

namespace {

using navutest::PluginTree;
using tooltest::runTool;
using tooltest::ToolRun;

// What a command must say of one misbehaving file: the failure kind and
// message of list, inventory and versions (none for a file that registers).
struct Misbehaviour {
    const char* file;
    const char* kind;
    const char* message;
};

#ifdef _WIN32
const Misbehaviour kMisbehaviours[] = {
    {"checkAborts.dll", "exited", "ended the process while it was loaded or initialised (exited with status 3)"},
    {"checkCrashes.dll", "crashed", "crashed while it was loaded or initialised (exception 0xC0000005)"},
#else
const Misbehaviour kMisbehaviours[] = {
    {"checkAborts.dll", "crashed", "crashed while it was loaded or initialised (signal 6, Aborted)"},
    {"checkCrashes.dll", "crashed", "crashed while it was loaded or initialised (signal 11, Segmentation fault)"},
#endif
    {"checkExits.dll", "exited", "ended the process while it was loaded or initialised (exited with status 0)"},
    {"checkFixtureGood.dll", nullptr, nullptr},
    {"checkForksDaemon.dll", nullptr, nullptr},
    {"checkHangs.dll", "timed-out", "did not finish initialising in 1 s"},
    {"checkPrints.dll", nullptr, nullptr},
};

#ifdef _WIN32
const char* const kLineEnd = "\r\n";
const char* const kAbortEnd = "exited with status 3";
#else
const char* const kLineEnd = "\n";
const char* const kAbortEnd = "signal 6, Aborted";
#endif

class MisbehavingPlugins : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Misbehaviour& plugin : kMisbehaviours) {
            tree.addCopy(tooltest::toolFixture(std::string(plugin.file).substr(0, std::string(plugin.file).size() - 4)),
                         plugin.file);
        }
        // The daemon outlives every time limit of the suite: a tool that
        // waited for the end of its probes' streams would never finish.
        navutest::setEnvironment("NAVU_TEST_DAEMON_PID_FILE", daemons.root() + "/pids");
    }

    void TearDown() override {
#ifndef _WIN32
        std::ifstream pids(daemons.root() + "/pids");
        for (pid_t pid = 0; pids >> pid;) {
            ::kill(pid, SIGKILL);
        }
#endif
        navutest::unsetEnvironment("NAVU_TEST_DAEMON_PID_FILE");
    }

    ToolRun run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--plugin-dir", tree.root(), "--timeout", "1"});
        return runTool(arguments);
    }

    PluginTree tree;
    PluginTree daemons;
};

TEST_F(MisbehavingPlugins, ListInventoryAndVersionsReportEachForItsFileAndExitWith1) {
    for (const char* command : {"list", "inventory", "versions"}) {
        SCOPED_TRACE(command);
        const ToolRun result = run({command, "--json"});
        const nlohmann::json document = nlohmann::json::parse(result.out);
        const nlohmann::json& plugins = document.at("plugins");
        ASSERT_EQ(plugins.size(), std::size(kMisbehaviours)) << result.out;
        for (std::size_t index = 0; index < std::size(kMisbehaviours); ++index) {
            const Misbehaviour& expected = kMisbehaviours[index];
            SCOPED_TRACE(expected.file);
            EXPECT_EQ(plugins[index].at("file"), expected.file);
            EXPECT_EQ(plugins[index].at("registered"), expected.kind == nullptr);
            if (expected.kind == nullptr) {
                EXPECT_TRUE(plugins[index].at("failure").is_null());
            } else {
                EXPECT_EQ(plugins[index].at("failure"),
                          (nlohmann::json{{"kind", expected.kind}, {"message", expected.message}}));
            }
        }
        EXPECT_EQ(plugins[6].at("output"), std::string("fixture prints to standard output") + kLineEnd +
                                               "fixture prints to standard error" + kLineEnd);
        EXPECT_EQ(document.at("failed"), 4);
        EXPECT_EQ(result.status, 1);
    }
}

TEST_F(MisbehavingPlugins, TextReportsListEachFailureOnceAndWhatAPluginPrinted) {
    const ToolRun result = run({"list"});

    std::string expectedEnd = "4 plugin files could not be registered (\"navuplugin2 doctor\" tells why in detail):\n";
    for (const Misbehaviour& plugin : kMisbehaviours) {
        if (plugin.kind != nullptr) {
            expectedEnd += std::string("  ") + plugin.file + ": " + plugin.message + "\n";
        }
    }
    expectedEnd += "\n"
                   "1 plugin file wrote to standard output or standard error while being registered:\n"
                   "  checkPrints.dll: fixture prints to standard output ...\n";
    ASSERT_GE(result.out.size(), expectedEnd.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - expectedEnd.size()), expectedEnd);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
}

TEST_F(MisbehavingPlugins, DoctorReportsEachWithItsCheck) {
    const ToolRun result = run({"doctor", "--json"});

    const nlohmann::json report = nlohmann::json::parse(result.out);
    std::vector<std::pair<std::string, std::string>> problems;
    for (const nlohmann::json& problem : report.at("problems")) {
        if (problem.at("severity") != "information") {
            problems.emplace_back(problem.at("file"), problem.at("check"));
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"checkAborts.dll", "crash"},     {"checkCrashes.dll", "crash"}, {"checkExits.dll", "crash"},
        {"checkHangs.dll", "time-limit"}, {"checkPrints.dll", "output"},
    };
    EXPECT_EQ(problems, expected) << result.out;
    EXPECT_EQ(result.status, 1);
}

TEST_F(MisbehavingPlugins, ResolveAnswersForAKeyOfAWellBehavedPluginAndEndsAPassThatHangs) {
    const ToolRun served = run({"resolve", "--type", "selectlist", "Fixture_2025", "--json"});
    const ToolRun hanging = run({"resolve", "--type", "selectlist", "Nothing_2025", "--json"});

    const nlohmann::json found = nlohmann::json::parse(served.out);
    EXPECT_EQ(found.at("found"), true);
    EXPECT_EQ(found.at("plugin").at("file"), "checkFixtureGood.dll");
    EXPECT_EQ(served.status, 0);
    const nlohmann::json ended = nlohmann::json::parse(hanging.out);
    EXPECT_EQ(ended.at("found"), false);
    EXPECT_EQ(ended.at("failure"), std::string("a plugin ended the request (") + kAbortEnd +
                                       "; \"navuplugin2 list\" tells which plugin file fails)");
    EXPECT_EQ(hanging.status, 1);
}

TEST_F(MisbehavingPlugins, RawInventoryOfAFolderWhosePluginsEndTheLibraryIsAnErrorWithoutOutput) {
    const ToolRun result = run({"inventory", "--raw"});

    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("navuplugin2: a plugin ended the library's inventory (") + kAbortEnd +
                              "; \"navuplugin2 list\" tells which plugin file fails)\n");
    EXPECT_EQ(result.status, 1);
}

TEST(HangingPlugin, EndsTheResolveRequestAtTheTimeLimit) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkHangs"), "checkHangs.dll");

    const ToolRun result =
        runTool({"--plugin-dir", tree.root(), "--timeout", "0.5", "resolve", "--type", "selectlist", "Fixture_1"});

    EXPECT_EQ(tooltest::linesOf(result.out).back(),
              "No answer: the request did not finish in 0.5 s (\"navuplugin2 list\" tells which plugin file hangs).");
    EXPECT_EQ(result.status, 1);
}

#ifndef _WIN32
// Polls `done` until it holds, for at most the given time; a bound for a
// test that must not hang, not a speed target.
template <class Condition>
bool within(std::chrono::seconds bound, Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(HangingPlugin, ItsProbeEndsWhenTheToolIsKilled) {
    PluginTree tree;
    PluginTree marks;
    tree.addCopy(tooltest::toolFixture("checkHangs"), "checkHangs.dll");
    const std::string pidFile = marks.root() + "/probe";
    navutest::setEnvironment("NAVU_TEST_HANGING_PID_FILE", pidFile);
    const pid_t tool =
        tooltest::startTool({"--plugin-dir", tree.root(), "--timeout", "600", "list"}, "/dev/null", "/dev/null");

    const bool probeStarted = within(std::chrono::seconds(60), [&] {
        std::ifstream file(pidFile);
        pid_t pid = 0;
        return static_cast<bool>(file >> pid);
    });
    pid_t probe = 0;
    std::ifstream(pidFile) >> probe;
    ::kill(tool, SIGKILL);
    int status = 0;
    ::waitpid(tool, &status, 0);
    navutest::unsetEnvironment("NAVU_TEST_HANGING_PID_FILE");

    ASSERT_TRUE(probeStarted);
    const bool probeEnded = within(std::chrono::seconds(60), [&] { return tooltest::processIsGone(probe); });
    if (!probeEnded) {
        ::kill(probe, SIGKILL);
    }
    EXPECT_TRUE(probeEnded);
}
#endif

}  // namespace
