// A probe works through many files, one after the other, until a file ends
// it or leaves a thread or its library behind; the next file then starts in
// a new probe. Which process initialised each file shows where each probe
// began and ended.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"
#include "tests/tool/ToolFixture.h"
#include "tests/tool/ToolRun.h"

namespace {

#ifndef _WIN32

TEST(ProbeBatches, EndAfterAFileThatLeavesSomethingBehindOrEndsTheProbe) {
    navutest::PluginTree tree;
    const char* const files[][2] = {
        {"checkFixtureGood", "check1.dll"}, {"checkFixtureGood", "check2.dll"},   {"checkLeavesThread", "check3.dll"},
        {"checkFixtureGood", "check4.dll"}, {"checkStaysResident", "check5.dll"}, {"checkFixtureGood", "check6.dll"},
        {"checkCrashes", "check7.dll"},     {"checkFixtureGood", "check8.dll"},
    };
    for (const auto& file : files) {
        tree.addCopy(tooltest::toolFixture(file[0]), file[1]);
    }
    for (const char* command : {"list", "doctor"}) {
        SCOPED_TRACE(command);
        navutest::PluginTree marks;
        const std::string probeLog = marks.root() + "/probes";
        navutest::setEnvironment("NAVU_TEST_PROBE_LOG", probeLog);
        const tooltest::ToolRun result = tooltest::runTool({"--plugin-dir", tree.root(), command, "--json"});
        navutest::unsetEnvironment("NAVU_TEST_PROBE_LOG");

        // The process of each file that says so: all but check5.dll; the
        // doctor then settles the files' common key by requests, which
        // initialise them again.
        std::vector<long> pids;
        std::ifstream lines(probeLog);
        for (long pid = 0; lines >> pid;) {
            pids.push_back(pid);
        }
        ASSERT_GE(pids.size(), 7u) << result.out;
        EXPECT_EQ(pids[0], pids[1]);
        EXPECT_EQ(pids[1], pids[2]);
        EXPECT_NE(pids[3], pids[2]) << "the thread of check3.dll ends its probe";
        EXPECT_NE(pids[4], pids[3]) << "check5.dll, still mapped, ends the probe of check4.dll";
        EXPECT_EQ(pids[5], pids[4]);
        EXPECT_NE(pids[6], pids[5]) << "the crash of check7.dll ends its probe";
        if (std::string(command) == "list") {
            const nlohmann::json plugins = nlohmann::json::parse(result.out).at("plugins");
            ASSERT_EQ(plugins.size(), 8u);
            for (std::size_t index = 0; index < plugins.size(); ++index) {
                EXPECT_EQ(plugins[index].at("registered"), index != 6) << index;
            }
        }
    }
}

#endif

}  // namespace
