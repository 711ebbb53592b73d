// What the tool writes to a terminal beside its report: a progress line on
// standard error while it probes plugin files one after the other, rewritten
// with escape sequences only where the terminal takes them.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestPlatform.h"
#include "tests/tool/ToolRun.h"

namespace {

#ifndef _WIN32

TEST(ProgressLine, UsesEscapeSequencesOnlyWhereTheTerminalTakesThem) {
    const std::vector<std::string> command = {"--plugin-dir", NAVU_EXAMPLE_PLUGIN_DIR, "list"};
    navutest::setEnvironment("TERM", "xterm");
    const tooltest::ToolRun capable = tooltest::runToolOnTerminal(command);
    navutest::setEnvironment("TERM", "dumb");
    const tooltest::ToolRun dumb = tooltest::runToolOnTerminal(command);

    EXPECT_NE(capable.err.find("\r\033[K4/4 updates/checkESt_2025_Update.dll"), std::string::npos) << capable.err;
    EXPECT_NE(dumb.err.find("\r4/4 updates/checkESt_2025_Update.dll"), std::string::npos) << dumb.err;
    EXPECT_EQ(dumb.err.find('\033'), std::string::npos) << dumb.err;
    // The line is blanked at the end, so the report begins on a clean line.
    EXPECT_EQ(dumb.err.substr(dumb.err.size() - 2), " \r") << dumb.err;
    EXPECT_EQ(dumb.out, capable.out);
    EXPECT_EQ(dumb.status, 0);
}

#endif

}  // namespace
