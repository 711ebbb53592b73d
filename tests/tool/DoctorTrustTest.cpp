// What the doctor tells of who can put code into the host: with --digests,
// what the library's digest verification says of each plugin file; on POSIX
// systems, plugin files and folders that users other than their owner may
// change.
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/PluginTree.h"
#include "tests/tool/ToolFixture.h"
#include "tests/tool/ToolRun.h"

namespace {

using navutest::PluginTree;
using tooltest::runTool;
using tooltest::ToolRun;

// The problems of one check, by file: severity and message.
std::map<std::string, std::pair<std::string, std::string>> problemsOf(const std::string& json,
                                                                      const std::string& check) {
    std::map<std::string, std::pair<std::string, std::string>> problems;
    // Output that is not JSON, or a problem without one of the keys read here, throws, and
    // GoogleTest reports that as a failure of the calling test.
    const nlohmann::json report = nlohmann::json::parse(json);
    for (const nlohmann::json& problem : report.at("problems")) {
        if (problem.at("check") == check) {
            // One entry per file: the size of the map counts files, and a second problem of the
            // same check for one file would replace the first.
            problems[problem.at("file")] = {problem.at("severity"), problem.at("message")};
        }
    }
    return problems;
}

// sha256sum's line for `relativePath` below `root`, as a release process writes it.
std::string sha256sumLine(const std::string& root, const std::string& relativePath) {
    // The cd comes first so that the line names the file relative to the root, the form in which
    // the report names it too.
    const std::string command = "cd '" + root + "' && sha256sum '" + relativePath + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512] = {};
    // One byte stays free and a single read has to hold the line. A pipe that did not open gives
    // length 0 and so an empty string, which the size assertion in the digest test catches.
    const std::size_t length = pipe != nullptr ? std::fread(buffer, 1, sizeof buffer - 1, pipe) : 0;
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return std::string(buffer, length);
}

// The list is made from the files as first copied, and only then is one of them replaced, so one
// run meets a matching, a differing and an unlisted file.
TEST(DoctorDigests, ReportsListedNotListedAndDifferingFilesAsTheLibraryVerifiesThem) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkListed.dll");
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "forms/checkChanged.dll");
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkUnlisted.dll");
    const std::string list =
        sha256sumLine(tree.root(), "checkListed.dll") + sha256sumLine(tree.root(), "forms/checkChanged.dll");
    // Each line is 64 hexadecimal digits, two separating characters, the path and a line end. With
    // paths of 15 and 22 characters that makes 171; a failed sha256sum would fall short.
    ASSERT_EQ(list.size(), 2 * 64 + 4 + 15 + 22 + 2) << list;
    tree.addFile("plugins.sha256", list);
    // This has to follow the making of the list: the path stays listed, but the content is now
    // another plugin's.
    tree.addCopy(tooltest::toolFixture("checkMissingFactory"), "forms/checkChanged.dll");

    const ToolRun result = runTool({"doctor", tree.root(), "--digests", tree.path("plugins.sha256"), "--json"});

    const auto problems = problemsOf(result.out, "digest");
    // Stops here on a wrong count, before the lookups below could throw for an absent file.
    ASSERT_EQ(problems.size(), 3u) << result.out;
    EXPECT_EQ(problems.at("checkListed.dll"),
              (std::pair<std::string, std::string>("information", "listed with its SHA-256 digest")));
    EXPECT_EQ(problems.at("checkUnlisted.dll").first, "error");
    EXPECT_EQ(problems.at("checkUnlisted.dll").second,
              "not listed: Die Datei checkUnlisted.dll steht nicht in der Liste vertrauenswuerdiger Pruefsummen " +
                  tree.path("plugins.sha256"));
    EXPECT_EQ(problems.at("forms/checkChanged.dll").first, "error");
    // rfind with position 0 finds the text only at the very start, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(problems.at("forms/checkChanged.dll")
                  .second.rfind("digest differs: Die SHA-256-Pruefsumme der Datei "
                                "forms/checkChanged.dll (",
                                0),
              0u)
        << problems.at("forms/checkChanged.dll").second;
    EXPECT_EQ(result.status, 1);
}

// Comparing the whole map also proves that neither checkClosed.dll nor the root folder is
// reported.
TEST(DoctorPermissions, WarnsOfFilesAndFoldersOthersMayWrite) {
    PluginTree tree;
    const std::string plugin = tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "shared/checkOpen.dll");
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkClosed.dll");
    // World-writable with the sticky bit, which does not spare the folder the warning; the message
    // shows it as the leading 1 of mode 1777.
    ASSERT_EQ(::chmod(tree.path("shared").c_str(), 01777), 0);
    // Writable by the group but not by the world, so the group bit alone has to be enough.
    ASSERT_EQ(::chmod(plugin.c_str(), 0664), 0);

    const ToolRun result = runTool({"doctor", tree.root(), "--json"});

    const auto problems = problemsOf(result.out, "permissions");
    EXPECT_EQ(problems,
              (std::map<std::string, std::pair<std::string, std::string>>{
                  {"shared",
                   {"warning", "the folder is group- or world-writable (mode 1777): users other than its owner can "
                               "put code into the host"}},
                  {"shared/checkOpen.dll",
                   {"warning", "the file is group- or world-writable (mode 0664): users other than its owner can put "
                               "code into the host"}},
              }))
        << result.out;
    // Warnings leave the exit status at 0, while the digest errors in the test above end in 1.
    EXPECT_EQ(result.status, 0);
}

}  // namespace
