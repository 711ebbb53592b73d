// The tool on the example plugins, as a script or a new user runs it: the
// JSON of the commands, the raw inventory, the home directory and the
// library's log. Their terminal text is in ExampleGoldenTest.cpp.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestPlatform.h"
#include "tests/tool/ToolRun.h"

namespace {

using tooltest::runTool;
using tooltest::ToolRun;

// Runs the tool on the example plugin directory and compares what it prints with facts written out
// in the tests. The fixture puts the directory option in front of a test's arguments and passes
// them to runTool; the ToolRun that comes back carries standard output, standard error and the
// exit status. Most tests parse the output as JSON, while the raw inventory is compared as bytes
// and the log tests search standard error for one whole line. Versions, patterns and service
// counts of the same plugins recur in several tests, so a change to an example plugin has to be
// followed in each of them. The tests share no results and can run in any order.
class ExampleCommands : public ::testing::Test {
protected:
    // Absolute and in the platform's form, as the tool reports it (a Windows
    // path under wine, on the drive that maps the build host's root).
    const std::string pluginDir = std::filesystem::absolute(NAVU_EXAMPLE_PLUGIN_DIR).string();

    ToolRun run(std::vector<std::string> arguments) const {
        // The option goes before the subcommand. The vector is taken by value, so the caller's
        // arguments stay as they were.
        arguments.insert(arguments.begin(), {"--plugin-dir", pluginDir});
        return runTool(arguments);
    }
};

// One service block of the library's inventory data string.
std::string inventoryBlock(const std::string& plugin, const std::string& type, const std::string& pattern,
                           const std::vector<std::pair<std::string, std::string>>& systemCheck) {
    // A pair is 0x1e, key, 0x1e, value, 0x1e, 0x1d. The key is joined on as a separate string
    // because a hexadecimal escape in a literal takes in every hexadecimal digit that follows it.
    const auto pair = [](const std::string& key, const std::string& value) {
        return "\x1e" + key + "\x1e" + value + "\x1e\x1d";
    };
    // The file name is closed by 0x1c and 0x1d, then the type and the pattern come as pairs like
    // the system check values after them.
    std::string block = plugin + "\x1c\x1d" + pair("Servicetyp", type) + pair("Datenartversion", pattern);
    for (const auto& [key, value] : systemCheck) {
        block += pair(key, value);
    }
    // The closing 0x1c is also what separates this block from the next, so a block does not begin
    // with one.
    return block + "\x1c";
}

// The whole document is compared, so an added or missing key fails the test. The order of keys
// within an object does not matter, but the order of the plugins in the array does.
TEST_F(ExampleCommands, ListAsJsonHoldsTheSameFactsKeyedByFile) {
    const ToolRun result = run({"list", "--json"});

    const auto plugin = [this](const std::string& file, const char* productVersion, const char* fileVersion,
                               int services, bool loaded) {
        // The nested pairs become a JSON object, and nullptr becomes null. Path, file and the
        // constant fields are filled in here, so the calls below show only what differs between
        // the plugins.
        return nlohmann::json{{"file", file},
                              {"path", navutest::nativePath(pluginDir + "/" + file)},
                              {"registered", true},
                              {"failure", nullptr},
                              {"output", ""},
                              {"productVersion", productVersion},
                              {"fileVersion", fileVersion},
                              {"services", services},
                              {"loaded", loaded}};
    };
    const nlohmann::json expected = {{"format", 1},
                                     {"command", "list"},
                                     {"pluginDirectory", pluginDir},
                                     {"filter", "all"},
                                     {"plugins",
                                      {plugin("commonData.dll", "23.2.0.0", "2025.3.1.0", 2, true),
                                       plugin("checkESt.dll", "23.1.0.0", "2025.1.0.0", 2, false),
                                       plugin("checkUSt.dll", "22.4.0.0", "2024.4.0.0", 1, false),
                                       plugin("updates/checkESt_2025_Update.dll", "23.2.1.0", "2025.6.0.0", 1, false)}},
                                     {"failed", 0}};
    EXPECT_EQ(nlohmann::json::parse(result.out), expected);
    EXPECT_EQ(result.status, 0);
}

TEST_F(ExampleCommands, HomeDirectoryMeansItsPlugins2Directory) {
    // The parent of the plugin directory serves as home. This needs a pluginDir without a trailing
    // separator, since parent_path would then remove only the separator.
    const std::string home = std::filesystem::path(pluginDir).parent_path().string();

    EXPECT_EQ(runTool({"--home", home, "list"}).out, run({"list"}).out);
}

TEST_F(ExampleCommands, RawInventoryIsTheLibrarysDataStringByteForByte) {
    const ToolRun result = run({"inventory", "--raw"});

    // Six blocks for four files, matching the service counts 2, 2, 1 and 1 in the list test. The
    // leading 0x1c opens the string once. The update plugin appears here by its bare file name,
    // without the "updates/" that the JSON output gives.
    const std::string expected =
        "\x1c" +
        inventoryBlock("commonData.dll", "FEHLERTEXT_SERVICE", ".*", {{"Quelle", "commonData"}, {"Sprache", "de"}}) +
        inventoryBlock("commonData.dll", "PROCESSINGINFO_SERVICE", "(ESt|USt)_20(24|25)_.*",
                       {{"Jahre", "2024,2025"}, {"Verfahren", "ElsterErklaerung"}}) +
        inventoryBlock("checkESt.dll", "NAVU_SELECTLIST_SERVICE", "ESt_2024_.*",
                       {{"Formular", "ESt"}, {"Jahr", "2024"}, {"Stand", "2024-12-01"}}) +
        inventoryBlock("checkESt.dll", "NAVU_SELECTLIST_SERVICE", "ESt_2025_.*",
                       {{"Formular", "ESt"}, {"Jahr", "2025"}, {"Stand", "2025-01-15"}}) +
        inventoryBlock("checkUSt.dll", "NAVU_SELECTLIST_SERVICE", "USt_202[45]_.*",
                       {{"Formular", "USt"}, {"Jahre", "2024,2025"}}) +
        inventoryBlock("checkESt_2025_Update.dll", "NAVU_SELECTLIST_SERVICE", "ESt_2025_.*",
                       {{"Formular", "ESt"}, {"Jahr", "2025"}, {"Stand", "2025-06-30"}});
    EXPECT_EQ(result.out, expected);
}

TEST_F(ExampleCommands, InventoryAsJsonGivesEachFilesServicesWithTheirSystemCheckValues) {
    const nlohmann::json inventory = nlohmann::json::parse(run({"inventory", "--json"}).out);

    // System check values are arrays even when there is one value, and "2024,2025" from the raw
    // string arrives as two elements. The extra pair of braces around the service makes "services"
    // an array holding one object.
    const nlohmann::json expectedUSt = {{"file", "checkUSt.dll"},
                                        {"path", navutest::nativePath(pluginDir + "/checkUSt.dll")},
                                        {"registered", true},
                                        {"failure", nullptr},
                                        {"output", ""},
                                        {"services",
                                         {{{"type", "NAVU_SELECTLIST_SERVICE"},
                                           {"pattern", "USt_202[45]_.*"},
                                           {"systemCheck", {{"Formular", {"USt"}}, {"Jahre", {"2024", "2025"}}}}}}}};
    ASSERT_EQ(inventory.at("plugins").size(), 4u);
    // Index 2 relies on the plugin order that the list test fixes: commonData, checkESt, checkUSt,
    // then the update.
    EXPECT_EQ(inventory.at("plugins").at(2), expectedUSt);
    EXPECT_EQ(inventory.at("plugins").at(0).at("services").size(), 2u);
    EXPECT_EQ(inventory.at("plugins").at(3).at("file"), "updates/checkESt_2025_Update.dll");
}

TEST_F(ExampleCommands, ResolveAsJsonNamesTheServingFileAndThePassesAndTakesThePrintedTypeName) {
    const ToolRun shortName = run({"resolve", "--type", "selectlist", "USt_2024_Voranmeldung", "--json"});
    const ToolRun printedName =
        run({"resolve", "--type", "NAVU_SELECTLIST_SERVICE", "USt_2024_Voranmeldung", "--json"});
    const nlohmann::json result = nlohmann::json::parse(shortName.out);

    // Comparing the complete output shows that the short name leaves no trace: both spellings give
    // the same JSON, with the long type name in it.
    EXPECT_EQ(printedName.out, shortName.out);
    EXPECT_EQ(result.at("type"), "NAVU_SELECTLIST_SERVICE");
    EXPECT_EQ(result.at("found"), true);
    EXPECT_EQ(result.at("plugin"), (nlohmann::json{{"file", "checkUSt.dll"},
                                                   {"path", navutest::nativePath(pluginDir + "/checkUSt.dll")},
                                                   {"productVersion", "22.4.0.0"},
                                                   {"fileVersion", "2024.4.0.0"}}));
    EXPECT_EQ(result.at("pattern"), "USt_202[45]_.*");
    EXPECT_EQ(result.at("systemCheck"), (nlohmann::json{{"Formular", {"USt"}}, {"Jahre", {"2024", "2025"}}}));
    // The first pass is the start-up one, as the test of a refused key shows, so index 3 is the
    // third pass made for the key. Its filter is the part of the key before the first underscore,
    // and it is the pass that registers checkUSt.dll.
    EXPECT_EQ(result.at("passes").at(3).at("filter"), "USt");
    EXPECT_EQ(result.at("passes").at(3).at("registered"),
              (nlohmann::json::array(
                  {{{"file", "checkUSt.dll"}, {"path", navutest::nativePath(pluginDir + "/checkUSt.dll")}}})));
    EXPECT_EQ(shortName.status, 0);
}

TEST_F(ExampleCommands, ResolveOfAKeyTheLibraryRefusesShowsNoRequestPass) {
    // 9 characters of prefix and 300 of filling make the 309 that the message names. The key would
    // fit the pattern ESt_2025_.* of two example plugins, so it is the length that keeps it from
    // being found.
    const std::string key = "ESt_2025_" + std::string(300, 'x');

    const nlohmann::json result = nlohmann::json::parse(run({"resolve", "--type", "selectlist", key, "--json"}).out);

    EXPECT_EQ(result.at("keyRefused"), true);
    // The start-up pass happens without regard to the key; a second entry would mean that the
    // refused key had still been used to register plugins. On failure the passes are printed.
    ASSERT_EQ(result.at("passes").size(), 1u) << result.at("passes").dump(2);
    EXPECT_EQ(result.at("passes").at(0).at("phase"), "start-up");
    EXPECT_EQ(result.at("found"), false);
    EXPECT_EQ(result.at("libraryMessages"),
              nlohmann::json::array(
                  {"Der Service-Schluessel wird abgelehnt: er ist 309 Zeichen lang, erlaubt sind hoechstens 256."}));
}

TEST_F(ExampleCommands, LogLevelShowsTheLibrarysOwnLogOnStandardError) {
    const ToolRun quiet = run({"list", "--filter", "registered"});
    const ToolRun verbose = run({"--log-level", "2", "list", "--filter", "registered"});

    EXPECT_EQ(quiet.err, "");
    // The log must not mix into standard output, which has to stay the same for scripts at
    // whatever level is chosen here.
    EXPECT_EQ(verbose.out, quiet.out);
    const std::vector<std::string> lines = tooltest::linesOf(verbose.err);
    // Looks for one complete line anywhere in the log, so other messages may come before or after
    // it. The 2 in brackets equals the level asked for.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "navu.plugin2 [2] navu::plugin2::PluginManager::registerPlugins  Registriere Plugins... "
                        "(commonData)"),
              lines.end())
        << verbose.err;
}

// Level 0 brings out the entry message of checkCompetence, marked [0], while the report itself has
// to remain identical to that of the quiet run.
TEST_F(ExampleCommands, LogLevelShowsWhatTheLibraryLoggedInTheDoctorsProbesToo) {
    const ToolRun quiet = run({"doctor"});
    const ToolRun verbose = run({"--log-level", "0", "doctor"});

    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(verbose.out, quiet.out);
    const std::vector<std::string> lines = tooltest::linesOf(verbose.err);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "navu.plugin2 [0] Betrete navu::plugin2::RegexPluginServiceDescription::checkCompetence"),
              lines.end())
        << verbose.err;
}

}  // namespace
