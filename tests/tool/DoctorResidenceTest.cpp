// The doctor's check that a plugin's library is gone once unloaded: it asks
// the loader on every platform, so a plugin that keeps itself in memory is
// warned about under wine too.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/PluginTree.h"
#include "tests/tool/ToolFixture.h"
#include "tests/tool/ToolRun.h"

namespace {

TEST(PluginThatStaysInMemory, IsWarnedAboutByTheDoctor) {
    navutest::PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkStaysResident"), "checkStaysResident.dll");

    const tooltest::ToolRun result = tooltest::runTool({"doctor", tree.root(), "--json"});

    // The plugin announces no services, which the doctor warns about as well.
    const nlohmann::json report = nlohmann::json::parse(result.out);
    nlohmann::json problems = nlohmann::json::array();
    for (const nlohmann::json& problem : report.at("problems")) {
        if (problem.at("check") == "unload") {
            problems.push_back(problem);
        }
    }
    const nlohmann::json expected = nlohmann::json::parse(R"json([{
        "severity": "warning",
        "file": "checkStaysResident.dll",
        "check": "unload",
        "message": "stays in memory after it was unloaded: build it with -fno-gnu-unique (navuplugin2_add_plugin does) and keep no thread-local objects alive"
    }])json");
    EXPECT_EQ(problems, expected) << problems.dump(2);
}

}  // namespace
