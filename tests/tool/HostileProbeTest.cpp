// Plugins that attack the probe that runs them rather than merely fail: a
// forged or endless report, closed streams, processes left running, a hang.
// Each is a finding of its own file; the tool neither crashes, nor grows,
// nor spins, nor leaves their processes behind, and keeps its time limit.
// The tool run with its own standard streams closed and with time limits
// beyond its clocks works as ever.

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>

#include <cerrno>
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

// The tool's report on `tree` as JSON, the list command's.
nlohmann::json listed(const ToolRun& result) {
    return nlohmann::json::parse(result.out).at("plugins");
}

TEST(TimeLimit, BeyondTheClocksIsNoLimitAtAll) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkFixtureGood.dll");

    for (const char* seconds : {"1e10", "1e300", "inf"}) {
        SCOPED_TRACE(seconds);
        const ToolRun result = runTool({"--plugin-dir", tree.root(), "--timeout", seconds, "list", "--json"});

        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(listed(result).at(0).at("registered"), true);
    }
}

TEST(TimeLimit, EndsAHangingPluginAfterTheTimeGiven) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkHangs"), "checkHangs.dll");

    const auto start = std::chrono::steady_clock::now();
    const ToolRun result = runTool({"--plugin-dir", tree.root(), "--timeout", "0.5", "list", "--json"});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(listed(result).at(0).at("failure").at("message"), "did not finish initialising in 0.5 s");
    EXPECT_GE(took.count(), 0.5);
    // The default limit is 10 s: a bound well below it shows the limit given is the one kept.
    EXPECT_LT(took.count(), 5.0);
}

#ifndef _WIN32

TEST(ClosedStandardStreams, LeaveTheToolsProbesTheirOwnDescriptors) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkFixtureGood.dll");

    const ToolRun result = tooltest::runToolWithClosedStreams({"--plugin-dir", tree.root(), "list", "--json"});

    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(listed(result).at(0).at("registered"), true);
}

TEST(ForgedReport, IsAFailureOfItsFileAndTheToolStaysSmall) {
    const struct {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"checkForgesReport", "could not be probed: its report cannot be read: it is nested deeper than 64 levels"},
        {"checkFloodsReport", "could not be probed: its report cannot be read: it is larger than 67108864 bytes"},
    };
    for (const auto& forged : cases) {
        SCOPED_TRACE(forged.fixture);
        PluginTree tree;
        tree.addCopy(tooltest::toolFixture(forged.fixture), "checkA.dll");
        tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkB.dll");

        const ToolRun result = runTool({"--plugin-dir", tree.root(), "list", "--json"});

        const nlohmann::json plugins = listed(result);
        EXPECT_EQ(plugins.at(0).at("failure"), (nlohmann::json{{"kind", "probe-failed"}, {"message", forged.message}}));
        EXPECT_EQ(plugins.at(1).at("registered"), true);
        EXPECT_EQ(result.status, 1);
        // 1.5 GB were written at the tool; it keeps at most one largest report.
        EXPECT_LT(result.peakResidentKilobytes, 512 * 1024);
    }
}

TEST(ClosedPipes, AreNotPolledWhileTheProbeSleeps) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkClosesStreams"), "checkClosesStreams.dll");

    const ToolRun result = runTool({"--plugin-dir", tree.root(), "--timeout", "3", "list", "--json"});

    EXPECT_EQ(listed(result).at(0).at("failure").at("kind"), "timed-out");
    // A tool that polled the closed ends would spin for the whole 3 s.
    EXPECT_LT(result.cpuSeconds, 0.6);
}

TEST(ProcessesAProbeLeaves, EndWithIt) {
    // A daemon of its own session by a double fork (only the sweep of what
    // is reparented to the tool reaches it), a process left in the probe's
    // group by a plugin that ends the probe (either reaches it), and the
    // end of a chain of them deeper than the sweep goes (only the kill of
    // the probe's group reaches it).
    for (const char* fixture : {"checkForksDaemon", "checkLeavesGroupChild", "checkLeavesGroupChain"}) {
        SCOPED_TRACE(fixture);
        PluginTree tree;
        PluginTree marks;
        tree.addCopy(tooltest::toolFixture(fixture), std::string(fixture) + ".dll");
        const std::string pidFile = marks.root() + "/pids";
        navutest::setEnvironment("NAVU_TEST_DAEMON_PID_FILE", pidFile);
        runTool({"--plugin-dir", tree.root(), "list"});
        navutest::unsetEnvironment("NAVU_TEST_DAEMON_PID_FILE");

        std::vector<pid_t> left;
        std::ifstream pids(pidFile);
        for (pid_t pid = 0; pids >> pid;) {
            left.push_back(pid);
        }
        ASSERT_EQ(left.size(), 1u);
        // A bound for a test that must not hang, not a speed target.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!tooltest::processIsGone(left.front()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const bool gone = tooltest::processIsGone(left.front());
        if (!gone) {
            ::kill(left.front(), SIGKILL);
        }
        EXPECT_TRUE(gone);
    }
}

#endif

}  // namespace
