// The doctor on a plugin directory with one broken plugin of each kind, near
// misses of the naming rules and a duplicate service key.

#include <algorithm>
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

// A problem the doctor must report. Where the message carries a text of the
// system (the loader's, the regular expression library's), only its
// beginning and its end are given.
struct ExpectedProblem {
    // One of "error", "warning" or "information"; the test compares it literally with the report.
    const char* severity;
    // The path relative to the plugin directory, with forward slashes, as in
    // "broken/checkAborts.dll".
    const char* file;
    const char* check;
    // The whole message while messageEnd is null, otherwise just its beginning.
    const char* message;
    // Left out, it stays null and the message is compared whole. An empty string is a different
    // case: the message must then go on after its beginning, but how it ends is left open, as for
    // "cannot be loaded: ".
    const char* messageEnd = nullptr;
};

// GoogleTest builds a new fixture object for each TEST_F, so each test fills and checks a
// directory of its own. SetUp lays down ten files that count as plugin files, four near misses and
// one text file. The expected lists, table and totals of the tests below all depend on exactly
// this set, so a file added here changes each of them.
class BrokenPluginDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        // The one working "check" plugin. It announces the pattern Fixture_.*, which
        // checkMissingFactory and checkMissingOnLoad announce as well, and so it takes part in the
        // duplicate key that a test below expects.
        tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkFixtureGood.dll");
        // The copies keep their fixture's name but lie one directory down. They are therefore
        // registered after checkFixtureGood.dll, which decides who wins the duplicate key.
        for (const char* broken : {"checkMissingFactory", "checkBadPattern", "checkTooOld", "checkNoEntryPoint",
                                   "checkProtocolOne", "checkMissingOnLoad"}) {
            tree.addCopy(tooltest::toolFixture(broken), std::string("broken/") + broken + ".dll");
        }
        // Ends the process that loads it. The files behind it in the order still have to get their
        // findings, so the doctor has to outlive this one.
        tree.addCopy(tooltest::toolFixture("checkAborts"), "broken/checkAborts.dll");
        // Has a valid plugin name but plain text inside, so it counts as a plugin file and fails
        // at loading, not at the name check.
        tree.addFile("broken/checkNotALibrary.dll", "not a library");
        // Just the capital C differs from "commonData.dll". The file is accepted as the
        // common-data plugin and works, and it yields the single warning of this directory.
        tree.addCopy(std::string(NAVU_EXAMPLE_PLUGIN_DIR) + "/commonData.dll", "CommonData.dll");
        // Copies of the working plugin, so that nothing but the name can cause their findings: two
        // errors for mycheck.dll and check.so, two information notes for the disabled copies.
        for (const char* nearMiss : {"mycheck.dll", "check.so", "checkX.dll.bak", "commonData.dll.old"}) {
            tree.addCopy(tooltest::toolFixture("checkFixtureGood"), nearMiss);
        }
        // Begins with "check" but must stay without a finding: the expected list has no row for
        // it, and the number of problems is compared exactly.
        tree.addFile("notes/check.txt", "not meant as a plugin");
    }

    // Its root is what the tests hand to the tool as the plugin directory.
    PluginTree tree;
};

// Runs the doctor once and compares its JSON findings with the list one by one, in order. The list
// holds 13 rows, and since the sizes must match, a finding reported twice fails the test as much
// as a missing one.
TEST_F(BrokenPluginDirectory, DoctorNamesEachProblemOnceAndExitsWith1) {
    const ToolRun result = runTool({"doctor", tree.root(), "--json"});

    // The order is part of the expectation: findings come sorted by path, with capitals first, so
    // CommonData.dll leads, broken/ follows and mycheck.dll ends the list. This differs from the
    // registration order in the table test, where checkFixtureGood.dll comes before broken/.
    std::vector<ExpectedProblem> expected = {
        {"warning", "CommonData.dll", "common-data-name",
         "is taken as the common-data plugin, but its library is unloaded after registration: only the exact name "
         "\"commonData.dll\" stays loaded"},
        {"error", "broken/checkAborts.dll", "crash", "ended the process while it was loaded or initialised (",
         "): it would end the library's host process too"},
        {"error", "broken/checkBadPattern.dll", "pattern",
         "the pattern of NAVU_SELECTLIST_SERVICE \"Fixture_[2025\" does not compile (",
         "); the error leaves \"navu_plugin2_initialize\", so the library refuses the plugin"},
        {"error", "broken/checkMissingFactory.dll", "factory-function",
         "names the service factory function \"createMissing\" for NAVU_SELECTLIST_SERVICE \"Fixture_.*\", but "
         "does not export it"},
        {"error", "broken/checkMissingOnLoad.dll", "on-load-function",
         "names \"missingOnLoad\" as its on-load function, but does not export it"},
        {"error", "broken/checkNoEntryPoint.dll", "entry-point", "does not export \"navu_plugin2_initialize\""},
        {"error", "broken/checkNotALibrary.dll", "load", "cannot be loaded: ", ""},
        {"error", "broken/checkProtocolOne.dll", "protocol",
         "does not speak plugin protocol 2: \"navu_plugin_get_types\" lists 1"},
        {"error", "broken/checkTooOld.dll", "version",
         "product version 21.9.9.9 is older than 22.0.0.0, the oldest plugin version the core accepts"},
        {"error", "check.so", "name",
         "is not a plugin file for the library: a plugin file name must end with \".dll\" (did you mean "
         "\"check.dll\"?)"},
        {"information", "checkX.dll.bak", "backup", "is a backup or disabled copy (\".bak\"): the library ignores it"},
        {"information", "commonData.dll.old", "backup",
         "is a backup or disabled copy (\".old\"): the library ignores it"},
        {"error", "mycheck.dll", "name",
         "is not a plugin file for the library: a plugin file name must begin with \"check\""},
    };
    // The parser throws on text that is not JSON, so output of a plugin that slipped in among the
    // report would fail the test here.
    const nlohmann::json report = nlohmann::json::parse(result.out);
    const nlohmann::json& problems = report.at("problems");
    // Has to be an ASSERT: the loop indexes the constant JSON array, and operator[] does not check
    // the range there.
    ASSERT_EQ(problems.size(), std::size(expected)) << problems.dump(2);
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const ExpectedProblem& problem = expected[index];
        SCOPED_TRACE(problem.file);
        EXPECT_EQ(problems[index].at("severity"), problem.severity);
        EXPECT_EQ(problems[index].at("file"), problem.file);
        EXPECT_EQ(problems[index].at("check"), problem.check);
        const std::string message = problems[index].at("message");
        // Rows without an end are compared in full; the others leave room for the text of the
        // system, which differs between platforms.
        if (problem.messageEnd == nullptr) {
            EXPECT_EQ(message, problem.message);
        } else {
            const std::string end = problem.messageEnd;
            EXPECT_EQ(message.substr(0, std::string(problem.message).size()), problem.message);
            // Strictly greater, so at least one character of system text must stand between
            // beginning and end. For "cannot be loaded: " with an empty end, the message must be
            // longer than those 18 characters.
            EXPECT_GT(message.size(), std::string(problem.message).size() + end.size());
            EXPECT_EQ(message.substr(message.size() - end.size()), end);
        }
    }
    // Eight errors come from the files under broken/ and two from the names check.so and
    // mycheck.dll. With one warning and two notes that makes the 13 findings.
    EXPECT_EQ(report.at("errors"), 10);
    EXPECT_EQ(report.at("warnings"), 1);
    EXPECT_EQ(report.at("information"), 2);
    // The verdict covers the directory as a whole: it is false although two of the plugins work.
    EXPECT_EQ(report.at("usable"), false);
    EXPECT_EQ(result.status, 1);
}

TEST_F(BrokenPluginDirectory, DoctorTellsWhichOfTheEqualVersionsOfADuplicateKeyStays) {
    const nlohmann::json report = nlohmann::json::parse(runTool({"doctor", tree.root(), "--json"}).out);

    const nlohmann::json expected = nlohmann::json::parse(R"json([{
        "key": "NAVU_SELECTLIST_SERVICE:Fixture_.*",
        "announcedBy": [
            {"file": "checkFixtureGood.dll", "productVersion": "23.0.0.0"},
            {"file": "broken/checkMissingFactory.dll", "productVersion": "23.0.0.0"},
            {"file": "broken/checkMissingOnLoad.dll", "productVersion": "23.0.0.0"}],
        "winner": "checkFixtureGood.dll",
        "reason": "of equal product versions the one registered first stays (registration order can differ when a key's filters register another plugin first)",
        "requests": [{"key": "Fixture_x", "servedBy": "checkFixtureGood.dll", "filter": "Fixture", "failure": null}]
    }])json");
    // Compares the whole array, which also shows that no other key is reported as a duplicate.
    EXPECT_EQ(report.at("duplicateServiceKeys"), expected);
}

// Checks the readable report by position: two lines come before the table, and the first problem
// follows two lines after it. A line added to the head of the report shifts these indexes.
TEST_F(BrokenPluginDirectory, DoctorTableShowsEveryPluginFileInRegistryOrderWithItsResult) {
    const ToolRun result = runTool({"doctor", tree.root()});

    const std::vector<std::string> lines = tooltest::linesOf(result.out);
    std::vector<std::string> table = {
        "Plugin files, in the order the library registers them:",
        "  File                            Result   Product version  Services",
        "  CommonData.dll                  ok       23.2.0.0         2",
        "  checkFixtureGood.dll            ok       23.0.0.0         1",
        "  broken/checkAborts.dll          refused  -                -",
        "  broken/checkBadPattern.dll      refused  23.0.0.0         1",
        "  broken/checkMissingFactory.dll  faulty   23.0.0.0         1",
        "  broken/checkMissingOnLoad.dll   faulty   23.0.0.0         1",
        "  broken/checkNoEntryPoint.dll    refused  -                -",
        "  broken/checkNotALibrary.dll     refused  -                -",
        "  broken/checkProtocolOne.dll     refused  -                -",
        "  broken/checkTooOld.dll          refused  21.9.9.9         1",
    };
    // Guards the iterator range below, which would otherwise run past the end of a shorter output.
    ASSERT_GE(lines.size(), 2 + table.size());
    // The table has 12 lines, two of headings and ten of files, so this compares the lines with
    // index 2 to 13.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 2 + table.size()), table);
    // Index 16 for a table of 12 lines: 14 is the blank line, 15 the heading of the problems and
    // 16 the first finding.
    EXPECT_EQ(lines.at(table.size() + 4),
              "  warning      CommonData.dll                  is taken as the common-data plugin, but its library is "
              "unloaded after registration: only the exact name \"commonData.dll\" stays loaded");
    // The two usable files are the rows marked "ok"; "faulty" counts as unusable just like
    // "refused".
    EXPECT_EQ(lines.back(), "Result: 2 of 10 plugin files usable; 10 errors, 1 warning, 2 information notes.");
}

// Two files announce one service key; a request for `requestKey` registers
// `serving` before `losing`, which a full registration keeps.
struct MisleadingDuplicate {
    const char* name;
    // One fixture may appear twice under different file names, which is how the second case gets
    // two equal versions.
    std::vector<std::pair<const char*, const char*>> files;  // fixture, file
    const char* requestKey;
    const char* serving;
    // Loses this one request, yet it is the file the report names as "winner", since that field
    // speaks of a full registration.
    const char* losing;
    // The service type, a colon and the announced pattern, spelled as in the message.
    const char* serviceKey;
    // The filter derived from the request that selects the serving file: "check" followed by the
    // filter begins that file's name, as USt does for checkUSt.dll.
    const char* filter;
};

// For each case the same directory goes through the JSON report, the text report and the resolve
// command, and all three must name the same serving file. The finding is a warning, so the exit
// status stays 0.
TEST(DuplicateServiceKeys, ARequestServedByAnotherFileThanAFullRegistrationKeepsIsAWarning) {
    // In the first case the filter ESt_2025_Anlage selects checkESt_2025_Anlage.dll but not
    // checkEStFix.dll, whose higher version would win a full registration. In the second the
    // versions are equal and CHECKUPPER.DLL is registered first, but the filter USt does not match
    // its name, so checkUSt.dll serves the request.
    const MisleadingDuplicate cases[] = {
        {"a higher version in updates/ the key's first filter never registers",
         {{"checkEStAnlage", "checkESt_2025_Anlage.dll"}, {"checkEStFix", "updates/checkEStFix.dll"}},
         "ESt_2025_Anlage",
         "checkESt_2025_Anlage.dll",
         "updates/checkEStFix.dll",
         "NAVU_SELECTLIST_SERVICE:ESt_2025_.*",
         "ESt_2025_Anlage"},
        {"equal versions, the one registered first not selected by the key's filters",
         {{"checkUStFixture", "CHECKUPPER.DLL"}, {"checkUStFixture", "checkUSt.dll"}},
         "USt_x",
         "checkUSt.dll",
         "CHECKUPPER.DLL",
         "NAVU_SELECTLIST_SERVICE:USt_.*",
         "USt"},
    };
    for (const MisleadingDuplicate& duplicate : cases) {
        SCOPED_TRACE(duplicate.name);
        // A new tree per case, so that the files of one case cannot announce keys in the next.
        PluginTree tree;
        for (const auto& [fixture, file] : duplicate.files) {
            tree.addCopy(tooltest::toolFixture(fixture), file);
        }

        const ToolRun result = runTool({"doctor", tree.root(), "--json"});
        const ToolRun text = runTool({"doctor", tree.root()});

        const nlohmann::json report = nlohmann::json::parse(result.out);
        const std::string message =
            std::string("serves a request for \"") + duplicate.requestKey + "\" in place of " + duplicate.losing +
            ", which wins the key " + duplicate.serviceKey + " once every plugin is registered: the key's filter \"" +
            duplicate.filter + "\" registers " + duplicate.serving + " first, and the host keeps the service it finds";
        // json::array makes the outer braces a list with one finding, while the inner pairs, which
        // start with a string, become an object. Comparing the whole list also rules out further
        // findings.
        EXPECT_EQ(report.at("problems"), nlohmann::json::array({{{"severity", "warning"},
                                                                 {"file", duplicate.serving},
                                                                 {"check", "duplicate-key"},
                                                                 {"message", message}}}));
        const nlohmann::json& key = report.at("duplicateServiceKeys").at(0);
        EXPECT_EQ(key.at("winner"), duplicate.losing);
        const nlohmann::json& requests = key.at("requests");
        // Looked up by key, not by position, so the test does not depend on which other sample
        // requests the doctor lists.
        const auto request = std::find_if(requests.begin(), requests.end(), [&](const nlohmann::json& entry) {
            return entry.at("key") == duplicate.requestKey;
        });
        // Stops here if the request is missing, because the next check dereferences the iterator.
        ASSERT_NE(request, requests.end()) << requests.dump(2);
        EXPECT_EQ(request->at("servedBy"), duplicate.serving);
        // The one the host runs: resolve names the same file.
        const nlohmann::json resolved = nlohmann::json::parse(
            runTool({"--plugin-dir", tree.root(), "resolve", "--type", "selectlist", duplicate.requestKey, "--json"})
                .out);
        EXPECT_EQ(resolved.at("plugin").at("file"), duplicate.serving);
        // The leading blanks and the line end belong to the search text, so the note must be a
        // line of its own with nothing after it.
        EXPECT_NE(text.out.find(std::string("    but a request for \"") + duplicate.requestKey + "\" is served by " +
                                duplicate.serving + ": the key's filter \"" + duplicate.filter +
                                "\" registers it first\n"),
                  std::string::npos)
            << text.out;
        EXPECT_EQ(result.status, 0);
    }
}

// The text file gets no finding of its own; the lack of plugin files is the single error, reported
// for the directory itself as ".". The summary says "no warnings" but leaves out information notes
// when there are none.
TEST(EmptyPluginDirectory, DoctorSaysWhatTheLibraryLooksForAndExitsWith1) {
    PluginTree tree;
    tree.addFile("readme.txt", "no plugins here");

    const ToolRun result = runTool({"doctor", tree.root()});

    EXPECT_EQ(result.out, "Plugin directory: " + tree.root() +
                              "\n"
                              "\n"
                              "Plugin files, in the order the library registers them:\n"
                              "  none\n"
                              "\n"
                              "Problems:\n"
                              "  error  .  no plugin files: the library looks for \"commonData.dll\" and "
                              "\"check*.dll\" (in any letter case) here and in every directory below\n"
                              "\n"
                              "Result: 0 of 0 plugin files usable; 1 error, no warnings.\n");
    EXPECT_EQ(result.status, 1);
}

// Below a home directory the library searches "plugins2". Naming that directory with --plugin-dir
// must give the same report, character for character.
TEST(DoctorDirectory, WithoutADirectoryTheDoctorChecksTheOneTheLibrarySearches) {
    PluginTree home;
    home.addCopy(tooltest::toolFixture("checkFixtureGood"), "plugins2/checkFixtureGood.dll");

    const ToolRun fromHome = runTool({"--home", home.root(), "doctor", "--json"});
    const ToolRun fromPluginDir = runTool({"--plugin-dir", home.root() + "/plugins2", "doctor", "--json"});

    // The report gives the path in the platform's own form, so the expected one is converted
    // before the comparison.
    EXPECT_EQ(nlohmann::json::parse(fromHome.out).at("pluginDirectory"),
              navutest::nativePath(home.root() + "/plugins2"));
    EXPECT_EQ(fromPluginDir.out, fromHome.out);
    EXPECT_EQ(fromHome.status, 0);
}

// One mistake a deployer makes per row: the file as it lies in the plugin
// directory (a copy of a fixture, or a file of no library at all), and the
// one finding the doctor reports for it.
struct DeployerMistake {
    // The name of the fixture to copy, without an extension; it also labels the row in a failure.
    const char* fileStem;
    // Where the copy lies below the tree, and at the same time the "file" the finding must carry.
    const char* fileName;
    // Also decides the expected exit status: 1 for "error", 0 for the two others.
    const char* severity;
    const char* check;
    const char* message;
};

// Each row is run in a directory of its own and must yield exactly one finding, so a mistake that
// sets off a second check fails the test too.
TEST(DeployerMistakes, EachIsReportedWithItsMessage) {
    // The first rows put the working fixture under a wrong name; the later ones put a faulty
    // fixture under the valid name checkGewSt.dll, so the cause lies in either the name or the
    // library. The 311 of the dead pattern is the 8 characters of "Fixture_" plus three times "a"
    // and 100 times "b", 8 + 3 * 101, which is above the limit of 256.
    const DeployerMistake mistakes[] = {
        {"checkFixtureGood", "chekGewSt.dll", "error", "name",
         "is not a plugin file for the library: a plugin file name must begin with \"check\" (did you mean "
         "\"checkGewSt.dll\"?)"},
        {"checkFixtureGood", "updates/comonData.dll", "error", "name",
         "is not a plugin file for the library: the common-data plugin must be named \"commonData.dll\" (did you "
         "mean \"commonData.dll\"?)"},
        {"checkFixtureGood", "checkGewSt", "error", "name",
         "is not a plugin file for the library: a plugin file name must end with \".dll\" (did you mean "
         "\"checkGewSt.dll\"?)"},
#ifndef _WIN32
        {"checkFixtureGood", "checkGew\x1fSt.dll", "error", "name",
         "is not a plugin file for the library: a plugin file name must not hold the bytes 0x1C to 0x1F, which "
         "separate the entries of the library's inventory"},
        // Windows drops blanks at the end of a file name, and takes no control bytes.
        {"checkFixtureGood", "checkGewSt.dll ", "error", "name",
         "is not a plugin file for the library: a plugin file name must not begin or end with blanks (did you mean "
         "\"checkGewSt.dll\"?)"},
#endif
        {"checkFixtureGood", " checkGewSt.dll", "error", "name",
         "is not a plugin file for the library: a plugin file name must not begin or end with blanks (did you mean "
         "\"checkGewSt.dll\"?)"},
        {"checkFixtureGood", "checkGewSt.so", "error", "name",
         "is not a plugin file for the library: a plugin file name must end with \".dll\" (did you mean "
         "\"checkGewSt.dll\"?)"},
        {"checkFixtureGood", "libcheckGewSt.so", "error", "name",
         "is not a plugin file for the library: a plugin file name must begin with \"check\" and end with \".dll\" "
         "(did you mean \"checkGewSt.dll\"?)"},
        {"checkFixtureGood", "commonData.so", "error", "name",
         "is not a plugin file for the library: the common-data plugin must be named \"commonData.dll\" (did you "
         "mean \"commonData.dll\"?)"},
        {"checkFixtureGood", "GewSt.dll", "information", "name",
         "is not a plugin file for the library, which takes only names beginning with \"check\" (did you mean "
         "\"checkGewSt.dll\"?); a library the plugins load themselves may well lie here"},
        {"checkFixtureGood", "checkGewSt.dll~", "information", "backup",
         "is a backup or disabled copy (\"~\"): the library ignores it"},
        {"checkFixtureGood", ".checkGewSt.dll.swp", "information", "backup",
         "is a backup or disabled copy (\".swp\"): the library ignores it"},
        {"checkFixtureGood", "checkGewSt.dll.bak", "information", "backup",
         "is a backup or disabled copy (\".bak\"): the library ignores it"},
        {"checkFixtureGood", "checkGewSt.dll.orig", "information", "backup",
         "is a backup or disabled copy (\".orig\"): the library ignores it"},
        {"checkFixtureGood", "checkGewSt.DLL.disabled", "information", "backup",
         "is a backup or disabled copy (\".disabled\"): the library ignores it"},
        {"checkFactoryCase", "checkGewSt.dll", "error", "factory-function",
         "names the service factory function \"createSelectlist\" for NAVU_SELECTLIST_SERVICE \"Fixture_.*\", but "
         "does not export it (did you mean \"createSelectList\"?)"},
        {"checkOnLoadCase", "checkGewSt.dll", "error", "on-load-function",
         "names \"fixtureOnload\" as its on-load function, but does not export it (did you mean "
         "\"fixtureOnLoad\"?)"},
        {"checkNullService", "checkGewSt.dll", "error", "factory-result",
         "the service factory function \"createSelectList\" returned null for the key \"Fixture_x\": the library "
         "creates no service for it"},
        {"checkBacktracks", "checkGewSt.dll", "error", "pattern",
         "the pattern of NAVU_SELECTLIST_SERVICE \"Fixture_a*a*a*a*a*a*b\" backtracks without bound: the library gives "
         "up "
         "on a key such as \"Fixture_\" followed by 200 times \"a\" and \"!\", and from then on never creates this "
         "service"},
        {"checkKeepsUse", "checkGewSt.dll", "warning", "service-use",
         "the service that \"createSelectList\" made for the key \"Fixture_x\" does not delete the regex service it "
         "was given when it is deleted: the plugin stays in use, so the host never unloads its library (rule "
         "\"delete every service\": a service owns its regex service and deletes it in its destructor)"},
        // Read from the ELF file's dynamic symbols, or from the PE file's import of libstdc++'s function.
        {"checkThreadLocal", "checkGewSt.dll", "warning", "unload",
         "registers destructors for thread exit (it imports \"__cxa_thread_atexit\"): a thread_local object with a "
         "destructor keeps its library in memory after it is unloaded while a thread that used it lives (rule "
         "\"keep no static objects alive beyond the library\")"},
        {"checkDeadPattern", "checkGewSt.dll", "warning", "dead-pattern",
         "the pattern of NAVU_SELECTLIST_SERVICE \"Fixture_(ab{100}){3}\" accepts only keys of at least 311 "
         "characters, but the library refuses every key longer than 256: it never creates this service"},
        {"checkTooOld", "checkGewSt.dll", "error", "version",
         "product version 21.9.9.9 is older than 22.0.0.0, the oldest plugin version the core accepts"},
        {"checkHangs", "checkGewSt.dll", "error", "time-limit",
         "did not finish initialising in 1 s: it would hold up the library's host process"},
        {"checkExits", "checkGewSt.dll", "error", "crash",
         "ended the process while it was loaded or initialised (exited with status 0): it would end the library's "
         "host process too"},
        {"checkPrints", "checkGewSt.dll", "warning", "output",
         "writes to standard output or standard error while it is loaded or initialised: it would write into the "
         "host process's own output"},
    };
    for (const DeployerMistake& mistake : mistakes) {
        SCOPED_TRACE(std::string(mistake.fileStem) + " as \"" + mistake.fileName + "\"");
        PluginTree tree;
        tree.addCopy(tooltest::toolFixture(mistake.fileStem), mistake.fileName);
        // A usable plugin beside it, so that the directory never lacks plugin files.
        tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "sub/checkOther.dll");

        // The limit of one second appears in the message expected for checkHangs and keeps that
        // row short. It holds for the other rows as well, so their fixtures have to finish within
        // it.
        const ToolRun result = runTool({"--timeout", "1", "doctor", tree.root(), "--json"});

        const nlohmann::json problems = nlohmann::json::parse(result.out).at("problems");
        // Some fixtures, such as checkFactoryCase, announce Fixture_.* just like checkOther.dll
        // beside them. That shared key must not add a finding. The ASSERT also protects the access
        // to element 0 below.
        ASSERT_EQ(problems.size(), 1u) << problems.dump(2);
        EXPECT_EQ(problems[0].at("file"), mistake.fileName);
        EXPECT_EQ(problems[0].at("severity"), mistake.severity);
        EXPECT_EQ(problems[0].at("check"), mistake.check);
        EXPECT_EQ(problems[0].at("message"), mistake.message);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        EXPECT_EQ(result.status, std::string(mistake.severity) == "error" ? 1 : 0);
    }
}

// A file named directly gets an answer even where a directory scan passes over it: readme.txt has
// no finding in the empty directory above, but is an error here.
TEST(DeployerMistakes, ASingleFileThatIsNoPluginIsToldWhy) {
    PluginTree tree;
    tree.addFile("readme.txt", "not a plugin");
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "GewSt.so");

    const nlohmann::json plain = nlohmann::json::parse(runTool({"doctor", tree.path("readme.txt"), "--json"}).out);
    const nlohmann::json nearMiss = nlohmann::json::parse(runTool({"doctor", tree.path("GewSt.so"), "--json"}).out);

    EXPECT_EQ(plain.at("problems"),
              nlohmann::json::array(
                  {{{"severity", "error"},
                    {"file", "readme.txt"},
                    {"check", "name"},
                    {"message", "is not a plugin file for the library, which registers only files "
                                "named \"commonData.dll\" or \"check*.dll\" (in any letter case)"}}}));
    ASSERT_EQ(nearMiss.at("problems").size(), 1u) << nearMiss.dump(2);
    // Just the kind of finding is checked for the near miss; the wording of such messages is
    // covered by the table of mistakes.
    EXPECT_EQ(nearMiss.at("problems")[0].at("check"), "name");
    EXPECT_EQ(plain.at("usable"), false);
}

// The neighbour checkOther.dll is too old and would add an error if the doctor looked at the whole
// directory. One plugin, no problems and status 0 therefore show that the named file was checked
// alone.
TEST(DeployerMistakes, ASinglePluginFileIsCheckedOnItsOwn) {
    PluginTree tree;
    tree.addCopy(tooltest::toolFixture("checkFixtureGood"), "checkGewSt.dll");
    tree.addCopy(tooltest::toolFixture("checkTooOld"), "checkOther.dll");

    const ToolRun result = runTool({"doctor", tree.root() + "/checkGewSt.dll", "--json"});

    const nlohmann::json report = nlohmann::json::parse(result.out);
    ASSERT_EQ(report.at("plugins").size(), 1u);
    EXPECT_EQ(report.at("plugins")[0].at("file"), "checkGewSt.dll");
    EXPECT_EQ(report.at("plugins")[0].at("result"), "ok");
    EXPECT_EQ(report.at("problems"), nlohmann::json::array());
    EXPECT_EQ(result.status, 0);
}

}  // namespace
