// Plugin directories laid out as deployers lay them out: the same file name
// in the plugin directory and in "updates/", a file name holding a data
// string separator byte, and a plugin directory given to a tool started in a
// folder that holds a plugin directory of its own.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// Each file's services, by pattern, as the inventory reports them.
std::vector<std::pair<std::string, std::vector<std::string>>> patternsByFile(const nlohmann::json& inventory) {
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    for (const nlohmann::json& plugin : inventory.at("plugins")) {
        std::vector<std::string> patterns;
        for (const nlohmann::json& service : plugin.at("services")) {
            patterns.push_back(service.at("pattern"));
        }
        files.emplace_back(plugin.at("file"), patterns);
    }
    return files;
}

TEST(PluginDirectoryLayout, TheSameFileNameInUpdatesIsAFileOfItsOwnInEveryCommand) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkGewSt.dll");
    tree.addCopy(tooltest::toolFixture("checkOtherPattern"), "updates/checkGewSt.dll");

    const nlohmann::json inventory =
        nlohmann::json::parse(runTool({"--plugin-dir", tree.root(), "inventory", "--json"}).out);
    const nlohmann::json list = nlohmann::json::parse(runTool({"--plugin-dir", tree.root(), "list", "--json"}).out);
    const nlohmann::json versions =
        nlohmann::json::parse(runTool({"--plugin-dir", tree.root(), "versions", "--json"}).out);

    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {{"checkGewSt.dll", {"Fixture_.*"}},
                                                                                    {"updates/checkGewSt.dll",
                                                                                     {"Other_.*"}}};
    EXPECT_EQ(patternsByFile(inventory), expected);
    ASSERT_EQ(list.at("plugins").size(), 2u);
    EXPECT_EQ(list.at("plugins")[1].at("file"), "updates/checkGewSt.dll");
    EXPECT_EQ(list.at("plugins")[1].at("path"), navutest::nativePath(tree.root() + "/updates/checkGewSt.dll"));
    EXPECT_EQ(list.at("plugins")[0].at("services"), 1);
    EXPECT_EQ(list.at("plugins")[1].at("services"), 1);
    EXPECT_EQ(versions.at("plugins")[1].at("productVersion"), "23.1.0.0");
}

TEST(PluginDirectoryLayout, ASeparatorByteInAFileNameShiftsNoOtherFilesServices) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkA.dll");
#ifndef _WIN32
    tree.addCopy(tooltest::toolFixture("checkOtherPattern"), "checkB\x1f"
                                                             "Sep.dll");
#endif
    tree.addCopy(tooltest::toolFixture("checkOtherPattern"), "checkC.dll");

    const ToolRun result = runTool({"--plugin-dir", tree.root(), "inventory", "--json"});
    const ToolRun text = runTool({"--plugin-dir", tree.root(), "list"});

    std::vector<std::pair<std::string, std::vector<std::string>>> files =
        patternsByFile(nlohmann::json::parse(result.out));
    // The library may refuse such a name; when it registers the file, the
    // file has its own services and no other.
    std::vector<std::pair<std::string, std::vector<std::string>>> expected = {{"checkA.dll", {"Fixture_.*"}},
                                                                              {"checkC.dll", {"Other_.*"}}};
    if (files.size() == 3) {
        expected.insert(expected.begin() + 1, {"checkB\x1f"
                                               "Sep.dll",
                                               {"Other_.*"}});
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(text.out.find('\x1f'), std::string::npos) << "control bytes are shown escaped";
}

// A tool started where "./plugins2/commonData.dll" would announce itself,
// and given another plugin directory, never runs that plugin.
TEST(PluginDirectoryLayout, NoPluginOutsideTheGivenDirectoryEverRuns) {
    PluginTree home;
    PluginTree marks;
    home.addCopy(tooltest::toolFixture("checkAnnounces"), "plugins2/commonData.dll");
    PluginTree given;
    given.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkFixtureGood.dll");
    const std::string mark = marks.root() + "/announced";
    navutest::setEnvironment("NAVU_TEST_ANNOUNCE_FILE", mark);
    navutest::setEnvironment("NAVU_HOME_DIR", home.root());

    for (const std::vector<std::string>& command : {std::vector<std::string>{"list"},
                                                    {"inventory"},
                                                    {"inventory", "--raw"},
                                                    {"versions"},
                                                    {"doctor"},
                                                    {"resolve", "--type", "selectlist", "Fixture_1"}}) {
        std::vector<std::string> arguments = {"--plugin-dir", given.root()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const ToolRun result = runTool(arguments);
        SCOPED_TRACE(command.front());
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_FALSE(std::filesystem::exists(mark));
    }
    // The mark works: the home directory's own plugin announces itself.
    runTool({"list"});
    EXPECT_TRUE(std::filesystem::exists(mark));
    navutest::unsetEnvironment("NAVU_HOME_DIR");
    navutest::unsetEnvironment("NAVU_TEST_ANNOUNCE_FILE");
}

}  // namespace
