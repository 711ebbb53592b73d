// The terminal text of every command on the example plugins, compared byte
// for byte with the golden files in tests/tool/golden/ after one
// normalisation: the plugin directory, as the tool prints it, becomes
// "<plugin-dir>", and line ends are "\n" (the capture of the tool's output
// already turns Windows' "\r\n" into "\n"). With NAVU_UPDATE_GOLDEN=1 in the
// environment a run writes what the tool printed into the golden files
// instead, to be read and committed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/ToolRun.h"

namespace {

// Absolute and in the platform's form, as the tool reports it (a Windows path
// under wine, on the drive that maps the build host's root).
std::string examplePluginDirectory() {
    return std::filesystem::absolute(NAVU_EXAMPLE_PLUGIN_DIR).string();
}

std::string normalised(std::string text) {
    static const std::string token = "<plugin-dir>";
    const std::string directory = examplePluginDirectory();
    for (std::size_t position = text.find(directory); position != std::string::npos;
         position = text.find(directory, position + token.size())) {
        text.replace(position, directory.size(), token);
    }
    return text;
}

std::string goldenPath(const std::string& name) {
    return std::string(NAVU_SOURCE_DIR) + "/tests/tool/golden/" + name + ".txt";
}

struct GoldenCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
};

void PrintTo(const GoldenCase& golden, std::ostream* out) {
    *out << golden.name;
}

class ExampleGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ExampleGolden, TerminalTextIsTheGoldenFile) {
    const GoldenCase& golden = GetParam();
    std::vector<std::string> arguments = {"--plugin-dir", examplePluginDirectory()};
    arguments.insert(arguments.end(), golden.arguments.begin(), golden.arguments.end());

    const tooltest::ToolRun result = tooltest::runTool(arguments);

    const std::string actual = normalised(result.out);
    const char* update = std::getenv("NAVU_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(goldenPath(golden.name), std::ios::binary) << actual;
    }
    std::ifstream file(goldenPath(golden.name), std::ios::binary);
    ASSERT_TRUE(file) << "no golden file " << goldenPath(golden.name);
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(actual, expected.str());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, golden.status);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ExampleGolden,
    ::testing::Values(GoldenCase{"list", {"list"}, 0}, GoldenCase{"list-loaded", {"list", "--filter", "loaded"}, 0},
                      GoldenCase{"list-in-use", {"list", "--filter", "in-use"}, 0},
                      GoldenCase{"inventory", {"inventory"}, 0}, GoldenCase{"versions", {"versions"}, 0},
                      // The higher version of a duplicate key serves: the key's third filter registers both.
                      GoldenCase{"resolve-duplicate-key", {"resolve", "--type", "selectlist", "ESt_2025_Anlage"}, 0},
                      GoldenCase{"resolve-common-data", {"resolve", "--type", "fehlertext", "100001"}, 0},
                      GoldenCase{"resolve-no-service", {"resolve", "--type", "selectlist", "GewSt_2025_Erklaerung"}, 1},
                      GoldenCase{"doctor", {"doctor"}, 0}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
        std::string name = info.param.name;
        for (char& character : name) {
            if (character == '-') {
                character = '_';
            }
        }
        return name;
    });

// "--json" before the subcommand is the subcommand's own.
TEST(JsonOption, BeforeTheSubcommandWorksAsAfterIt) {
    const std::string directory = examplePluginDirectory();
    for (const std::vector<std::string>& command : {std::vector<std::string>{"list"},
                                                    {"inventory"},
                                                    {"versions"},
                                                    {"resolve", "--type", "selectlist", "ESt_2025_Anlage"},
                                                    {"doctor"}}) {
        SCOPED_TRACE(command.front());
        std::vector<std::string> before = {"--plugin-dir", directory, "--json"};
        before.insert(before.end(), command.begin(), command.end());
        std::vector<std::string> after = {"--plugin-dir", directory};
        after.insert(after.end(), command.begin(), command.end());
        after.push_back("--json");

        const tooltest::ToolRun first = tooltest::runTool(before);
        const tooltest::ToolRun second = tooltest::runTool(after);

        EXPECT_EQ(first.out.substr(0, 1), "{");
        EXPECT_EQ(first.out, second.out);
        EXPECT_EQ(first.status, second.status);
    }
}

}  // namespace
