// Every command's JSON against docs/json.md: each field a command writes is
// listed in the table of that command, and every document begins with the
// format and the command.

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/PluginTree.h"
#include "tests/tool/ToolFixture.h"
#include "tests/tool/ToolRun.h"
#include "tools/doctor/DoctorCheck.h"

namespace {

using tooltest::runTool;

// The documented field paths of each command: the first column of the
// table below each "## <command>" heading.
std::map<std::string, std::set<std::string>> documentedFields() {
    // An unreadable document yields an empty map, which the field test reports as a missing table
    // for the first command it runs.
    std::ifstream document(std::string(NAVU_SOURCE_DIR) + "/docs/json.md");
    std::map<std::string, std::set<std::string>> fields;
    std::string command;
    for (std::string line; std::getline(document, line);) {
        // Only level-two headings match, since "### " has no space in third place. Each one starts
        // a new section, so rows of a table that belongs to no command land under that heading's
        // text and not under the command before it.
        if (line.rfind("## ", 0) == 0) {
            command = line.substr(3);
        } else if (!command.empty() && line.rfind("| `", 0) == 0) {
            // The prefix is three characters long, so the name runs from index 3 to the next
            // backtick: "| `a.b` | text" gives "a.b".
            const std::size_t end = line.find('`', 3);
            fields[command].insert(line.substr(3, end - 3));
        }
    }
    return fields;
}

// The path of every value that is not a non-empty object or array: keys
// joined by ".", "[]" for an array's elements, "*" for the keys of a system
// check object, whose keys are the plugins' own.
void collectPaths(const nlohmann::ordered_json& value, const std::string& path, std::set<std::string>& paths) {
    if (value.is_object() && !value.empty()) {
        // The 11 is the length of "systemCheck". The size is tested first because the subtraction
        // would wrap around on a shorter path and compare would throw.
        const bool freeKeys = path.size() >= 11 && path.compare(path.size() - 11, 11, "systemCheck") == 0;
        for (const auto& [key, member] : value.items()) {
            collectPaths(member, (path.empty() ? "" : path + ".") + (freeKeys ? "*" : key), paths);
        }
    } else if (value.is_array() && !value.empty()) {
        for (const nlohmann::ordered_json& element : value) {
            // All elements share one path, so a list of any length adds each of its fields once.
            collectPaths(element, path + "[]", paths);
        }
    } else {
        // An empty object or array ends here under its bare path, without "[]", so the table needs
        // a row for that form too wherever a command writes one.
        paths.insert(path);
    }
}

// Seven commands on two directories make 14 runs. The check goes one way: a written field without
// a row fails, a row whose field no run writes does not.
TEST(JsonContract, EveryFieldOfEveryCommandIsDocumented) {
    const std::map<std::string, std::set<std::string>> documented = documentedFields();
    navutest::PluginTree broken;
    broken.addCopy(std::string(NAVU_EXAMPLE_PLUGIN_DIR) + "/checkUSt.dll", "checkUSt.dll");
    broken.addCopy(tooltest::toolFixture("checkTooOld"), "checkTooOld.dll");
    broken.addFile("chekGewSt.dll", "not a library");
    std::vector<std::vector<std::string>> runs;
    for (const std::string& directory : {std::string(NAVU_EXAMPLE_PLUGIN_DIR), broken.root()}) {
        for (std::vector<std::string> command : {std::vector<std::string>{"list"},
                                                 {"inventory"},
                                                 {"versions"},
                                                 {"doctor"},
                                                 {"resolve", "--type", "selectlist", "USt_2025_x"},
                                                 {"resolve", "--type", "fehlertext", "1"},
                                                 {"resolve", "--type", "schemaresolver", "ESt"}}) {
            // Putting the option and its directory in front leaves the directory at index 1 and
            // the command's name at index 2, where the loop below reads them.
            command.insert(command.begin(), {"--plugin-dir", directory});
            command.push_back("--json");
            runs.push_back(command);
        }
    }

    for (const std::vector<std::string>& run : runs) {
        const std::string& command = run[2];
        SCOPED_TRACE(command + " on " + run[1]);
        const tooltest::ToolRun result = runTool(run);
        // The ordered type keeps the keys as written; the plain one sorts them and would put
        // "command" before "format".
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(result.out);
        ASSERT_TRUE(document.is_object());
        EXPECT_EQ(document.begin().key(), "format");
        EXPECT_EQ(document.at("format"), 1);
        EXPECT_EQ(std::next(document.begin()).key(), "command");
        EXPECT_EQ(document.at("command"), command);
        std::set<std::string> paths;
        collectPaths(document, "", paths);
        // This must stop the test, as the lookup in the loop below throws for a command without a
        // table.
        ASSERT_EQ(documented.count(command), 1u) << "no table for " << command;
        for (const std::string& path : paths) {
            EXPECT_EQ(documented.at(command).count(path), 1u) << path << " is not in docs/json.md";
        }
    }
}

TEST(JsonContract, TheTableOfChecksIsTheDoctorsListOfChecks) {
    std::ifstream document(std::string(NAVU_SOURCE_DIR) + "/docs/json.md");
    std::vector<std::string> table;
    bool inTable = false;
    for (std::string line; std::getline(document, line);) {
        if (line.rfind("## ", 0) == 0) {
            // Every level-two heading sets this anew, so the next one ends the table.
            inTable = line == "## Checks of the doctor";
        } else if (inTable && line.rfind("| `", 0) == 0) {
            table.push_back(line.substr(3, line.find('`', 3) - 3));
        }
    }
    std::vector<std::string> checks;
    for (const navu::cli::DoctorCheckName& check : navu::cli::doctorChecks()) {
        checks.emplace_back(check.name);
    }

    // Comparing vectors makes order and duplicates count: a check added to the doctor needs its
    // row at the same position.
    EXPECT_EQ(table, checks);
}

}  // namespace
