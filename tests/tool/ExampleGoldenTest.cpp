// The terminal text of every command on the example plugins, compared byte
// for byte with the golden files in tests/tool/golden/ after one
// normalisation: the plugin directory, as the tool prints it, becomes
// "<plugin-dir>", a list of trusted digests the test writes "<digest-list>",
// every SHA-256 digest (64 hexadecimal digits, which change with each build
// of the plugins) "<sha256>", and line ends are "\n" (the capture of the
// tool's output already turns Windows' "\r\n" into "\n"). With
// NAVU_UPDATE_GOLDEN=1 in the environment a run writes what the tool printed
// into the golden files instead, to be read and committed.

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/PluginTree.h"
#include "tests/tool/ToolRun.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Absolute and in the platform's form, as the tool reports it (a Windows path
// under wine, on the drive that maps the build host's root).
std::string examplePluginDirectory() {
    return std::filesystem::absolute(NAVU_EXAMPLE_PLUGIN_DIR).string();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t position = text.find(from); position != std::string::npos;
         position = text.find(from, position + to.size())) {
        text.replace(position, from.size(), to);
    }
}

void replaceDigests(std::string& text) {
    std::size_t run = 0;
    for (std::size_t position = 0; position <= text.size(); ++position) {
        if (position < text.size() && std::isxdigit(static_cast<unsigned char>(text[position])) != 0) {
            ++run;
            continue;
        }
        if (run == 64) {
            text.replace(position - run, run, "<sha256>");
            position = position - run + 8;
        }
        run = 0;
    }
}

std::string normalised(std::string text, const std::string& directory = examplePluginDirectory(),
                       const std::string& digestList = std::string()) {
    replaceAll(text, directory, "<plugin-dir>");
    if (!digestList.empty()) {
        replaceAll(text, digestList, "<digest-list>");
    }
    replaceDigests(text);
    return text;
}

std::string goldenPath(const std::string& name) {
    return std::string(NAVU_SOURCE_DIR) + "/tests/tool/golden/" + name + ".txt";
}

// The tool's run, normalised, against the golden file `name`.
void expectGolden(const std::string& name, const tooltest::ToolRun& result, const std::string& actual, int status) {
    const char* update = std::getenv("NAVU_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(goldenPath(name), std::ios::binary) << actual;
    }
    std::ifstream file(goldenPath(name), std::ios::binary);
    ASSERT_TRUE(file) << "no golden file " << goldenPath(name);
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(actual, expected.str());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, status);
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

    expectGolden(golden.name, result, normalised(result.out), golden.status);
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

// A list that passes two files, has another digest for a third and does not
// name the fourth: each file's finding in the report.
TEST(ExampleGolden, DoctorDigestFindingsAreTheGoldenFile) {
    std::ifstream built(NAVU_EXAMPLE_PLUGIN_DIGESTS, std::ios::binary);
    ASSERT_TRUE(built) << NAVU_EXAMPLE_PLUGIN_DIGESTS;
    std::string list;
    for (std::string line; std::getline(built, line);) {
        if (line.find("updates/") != std::string::npos) {
            continue;
        }
        if (line.find("checkUSt.dll") != std::string::npos) {
            line[0] = line[0] == '0' ? '1' : '0';
        }
        list += line + "\n";
    }
    navutest::PluginTree listFolder;
    const std::string listPath = std::filesystem::absolute(listFolder.addFile("plugins.sha256", list)).string();

    const tooltest::ToolRun result =
        tooltest::runTool({"--plugin-dir", examplePluginDirectory(), "doctor", "--digests", listPath});

    expectGolden("doctor-digests", result, normalised(result.out, examplePluginDirectory(), listPath), 1);
}

#ifndef _WIN32
// Windows grants access by ACLs, which the doctor does not judge.
TEST(ExampleGolden, DoctorPermissionFindingsAreTheGoldenFile) {
    navutest::PluginTree tree;
    for (const char* file : {"commonData.dll", "checkESt.dll", "checkUSt.dll", "updates/checkESt_2025_Update.dll"}) {
        // Whatever the umask, only the two below are open to others.
        ASSERT_EQ(::chmod(tree.addCopy(examplePluginDirectory() + "/" + file, file).c_str(), 0755), 0);
    }
    ASSERT_EQ(::chmod(tree.path("updates").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tree.path("checkUSt.dll").c_str(), 0666), 0);

    const tooltest::ToolRun result = tooltest::runTool({"--plugin-dir", tree.root(), "doctor"});

    expectGolden("doctor-permissions", result, normalised(result.out, tree.root()), 0);
}
#endif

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
