// A probe works through many files, one after the other, until a file ends
// it or leaves a thread or its library behind; the next file then starts in
// a new probe. Which process initialised each file shows where each probe
// began and ended. Many files are split into runs probed side by side, and
// each file's result is the one it has in a probe of its own.

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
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

// The process ids the fixtures of a list of `tree` wrote, in the order they wrote them.
std::vector<long> initialisingProcesses(const navutest::PluginTree& tree, const std::string& command,
                                        tooltest::ToolRun& result) {
    navutest::PluginTree marks;
    const std::string probeLog = marks.root() + "/probes";
    navutest::setEnvironment("NAVU_TEST_PROBE_LOG", probeLog);
    result = tooltest::runTool({"--plugin-dir", tree.root(), command, "--json"});
    navutest::unsetEnvironment("NAVU_TEST_PROBE_LOG");
    std::vector<long> pids;
    std::ifstream lines(probeLog);
    for (long pid = 0; lines >> pid;) {
        pids.push_back(pid);
    }
    return pids;
}

TEST(ProbeBatches, ManyFilesAreProbedInRunsSideBySide) {
    navutest::PluginTree tree;
    constexpr int kFiles = 96;
    for (int index = 0; index < kFiles; ++index) {
        tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "check" + std::to_string(100 + index) + ".dll");
    }
    tooltest::ToolRun result;
    const std::vector<long> pids = initialisingProcesses(tree, "list", result);

    ASSERT_EQ(pids.size(), static_cast<std::size_t>(kFiles)) << result.out;
    const std::set<long> probes(pids.begin(), pids.end());
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(probes.size(), 1u) << "several probes share the files";
    }
    EXPECT_LE(probes.size(), 8u) << "a bounded number of probes";
    EXPECT_EQ(nlohmann::json::parse(result.out).at("failed"), 0);
}

#endif

// What list says of one file, without its name and path.
nlohmann::json entryWithoutName(nlohmann::json entry) {
    entry.erase("file");
    entry.erase("path");
    return entry;
}

TEST(ProbeBatches, EachFileOfManyHasTheResultItHasAlone) {
    // Misbehaving files among good ones, so that every run and every
    // boundary between runs has some; each is listed as it is on its own.
    std::vector<std::string> misbehaving = {"checkPrints", "checkCrashes", "checkExits",         "checkAborts",
                                            "checkHangs",  "checkPrints",  "checkMissingFactory"};
#ifndef _WIN32
    for (const char* fixture : {"checkLeavesThread", "checkStaysResident", "checkClosesStreams"}) {
        misbehaving.push_back(fixture);
    }
#endif
    navutest::PluginTree tree;
    std::vector<std::string> fixtures;
    for (std::size_t index = 0; index < 100; ++index) {
        const bool misbehaves = index % 3 == 2 && index / 3 % 4 != 1;
        fixtures.push_back(misbehaves ? misbehaving[index / 3 % misbehaving.size()] : "checkFixtureGood");
        tree.addCopy(tooltest::toolFixture(fixtures.back()), "check" + std::to_string(100 + index) + ".dll");
    }
#ifndef _WIN32
    // A forger in a late run, which writes to the first socket it holds: a
    // probe holds none of another probe's streams.
    constexpr std::size_t kForger = 88;
    fixtures[kForger] = "checkForgesReport";
    tree.addCopy(tooltest::toolFixture(fixtures[kForger]), "check" + std::to_string(100 + kForger) + ".dll");
#endif
    const tooltest::ToolRun many = tooltest::runTool({"--plugin-dir", tree.root(), "--timeout", "1", "list", "--json"});
    nlohmann::json listed = nlohmann::json::parse(many.out).at("plugins");
#ifndef _WIN32
    ASSERT_EQ(listed.size(), fixtures.size()) << many.out;
    // Not the first file of its probe, it cannot even forge the header.
    EXPECT_EQ(listed[kForger].at("failure"),
              (nlohmann::json{{"kind", "probe-failed"},
                              {"message", "could not be probed: its report cannot be read: it does not begin as its "
                                          "report does"}}));
    listed.erase(kForger);
    fixtures.erase(fixtures.begin() + kForger);
#endif

    ASSERT_EQ(listed.size(), fixtures.size()) << many.out;
    std::map<std::string, nlohmann::json> alone;
    for (std::size_t index = 0; index < fixtures.size(); ++index) {
        SCOPED_TRACE(fixtures[index]);
        if (alone.count(fixtures[index]) == 0) {
            navutest::PluginTree single;
            single.addCopy(tooltest::toolFixture(fixtures[index]), "check.dll");
            const tooltest::ToolRun one =
                tooltest::runTool({"--plugin-dir", single.root(), "--timeout", "1", "list", "--json"});
            alone[fixtures[index]] = entryWithoutName(nlohmann::json::parse(one.out).at("plugins").at(0));
        }
        EXPECT_EQ(entryWithoutName(listed[index]), alone[fixtures[index]]) << index;
    }
}

}  // namespace
