// Errors of the tool's own: one line on standard error, nothing on standard
// output, exit status 2.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include "tests/support/PluginTree.h"
#include "tests/tool/ToolRun.h"

namespace {

// One command line and the text expected for it, without the "navuplugin2: " in front and the line
// feed behind, which the loop adds.
struct ToolErrorCase {
    std::vector<std::string> arguments;
    std::string message;
};

TEST(ToolErrors, AreOneLineOnStandardErrorWithStatus2) {
    navutest::PluginTree scratch;
    // This path is never created, so each case that uses it meets a directory that does not exist.
    const std::string missing = scratch.root() + "/missing";
    // With a plugin directory that exists, the resolve cases get past that check and fail on their
    // own arguments.
    const std::string examples = NAVU_EXAMPLE_PLUGIN_DIR;
    // Messages about wrong usage end with the pointer to --help, apart from the two about the
    // subcommand's name, where the choices may stand beside it; missing directories get none. The
    // clash of --json with --raw is tried with --json behind and before the subcommand, and must
    // read the same.
    const ToolErrorCase cases[] = {
        {{}, "a subcommand is required: list, inventory, versions, resolve or doctor (see navuplugin2 --help)"},
        {{"lsit"}, "unknown subcommand: lsit (choose list, inventory, versions, resolve or doctor)"},
        {{"--plugin-dir", missing, "list"}, "plugin directory does not exist: " + missing},
        {{"--home", missing, "inventory"}, "home directory does not exist: " + missing},
        {{"doctor", missing}, "plugin directory does not exist: " + missing},
        // A path, not an option, on Windows as well.
        {{"doctor", "/navu-no-such-directory"}, "plugin directory does not exist: /navu-no-such-directory"},
        {{"--plugin-dir", examples, "resolve", "--type", "selectlistx", "ESt_2025_Anlage"},
         "--type: selectlistx not in {selectlist,dosnar,finanzamt,processinginfo,fehlertext,schemaresolver,"
         "NAVU_SELECTLIST_SERVICE,NAVU_DOSNARDATAPROCESSING_SERVICE,NAVU_FINANZAMTSDATEN_SERVICE,"
         "PROCESSINGINFO_SERVICE,FEHLERTEXT_SERVICE,SCHEMA_RESOLVER_SERVICE} (see navuplugin2 --help)"},
        {{"--plugin-dir", examples, "resolve", "--type", "selectlist"}, "key is required (see navuplugin2 --help)"},
        {{"list", "--filter", "everything"},
         "--filter: everything not in {all,registered,loaded,in-use} (see navuplugin2 --help)"},
        {{"inventory", "--json", "--raw"}, "--json excludes --raw (see navuplugin2 --help)"},
        {{"--json", "inventory", "--raw"}, "--json excludes --raw (see navuplugin2 --help)"},
        {{"--log-level", "7", "list"}, "--log-level: Value 7 not in range 0 to 4 (see navuplugin2 --help)"},
        {{"list", "--verbose"}, "the following argument was not expected: --verbose (see navuplugin2 --help)"},
        {{"--timeout", "0", "list"}, "--timeout: must be a positive number of seconds, not 0 (see navuplugin2 --help)"},
    };
    for (const ToolErrorCase& errorCase : cases) {
        const tooltest::ToolRun result = tooltest::runTool(errorCase.arguments);
        // The trace names the case in each failure below, since all cases share the same three
        // expectations.
        SCOPED_TRACE(errorCase.message);
        // Comparing the whole text, not searching in it, is what proves that nothing else was
        // written, such as a usage text.
        EXPECT_EQ(result.err, "navuplugin2: " + errorCase.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 2);
    }
}

#ifndef _WIN32
// The device /dev/full accepts being opened but fails each write for lack of space, so the tool
// starts normally and fails only when its report is written out.
TEST(ToolErrors, AReportThatCannotBeWrittenIsAnErrorWithStatus2) {
    navutest::PluginTree scratch;
    const std::string errors = scratch.root() + "/errors";
    for (const char* command : {"list", "versions"}) {
        SCOPED_TRACE(command);
        // This uses startTool because runTool picks its own output file. The error file is emptied
        // at each start, so the second command's text does not mix with the first's.
        const pid_t tool =
            tooltest::startTool({"--plugin-dir", NAVU_EXAMPLE_PLUGIN_DIR, command, "--json"}, "/dev/full", errors);
        int status = 0;
        ::waitpid(tool, &status, 0);

        // The file is read only after waitpid, when the tool can write no more to it.
        std::ostringstream text;
        text << std::ifstream(errors).rdbuf();
        EXPECT_EQ(text.str(), "navuplugin2: cannot write the report to standard output\n");
        // An exit status has a meaning only after a normal exit, so a tool ended by a signal stops
        // the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}
#endif

}  // namespace
