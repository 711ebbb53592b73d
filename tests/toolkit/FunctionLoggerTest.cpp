/*
 * Checks that a FunctionLogger writes one line from logEntry and another when it is destroyed,
 * both at the level given to its constructor. RecordingLogger stands in as the target and keeps
 * what it receives in order, so comparing its whole list covers content, level and sequence
 * together.
 */
#include "toolkit/FunctionLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin2/iface/ILogger.h"

namespace {

using navu::tools::FunctionLogger;

// Records every text handed over, so a message composed for a disabled level
// would show.
class RecordingLogger : public navu::plugin2::iface::ILogger {
public:
    explicit RecordingLogger(navu_log_level_t lowestEnabled) : lowestEnabled(lowestEnabled) {}
    // Does not filter by level itself, so a caller that skips isEnabled still leaves a line
    // behind.
    void log(const std::string& text, navu_log_level_t level) override {
        lines.push_back(std::to_string(static_cast<int>(level)) + ":" + text);
    }
    bool isEnabled(navu_log_level_t level) override { return level >= lowestEnabled; }

    navu_log_level_t lowestEnabled;
    std::vector<std::string> lines;
};

TEST(FunctionLoggerTest, WritesEntryAndLeaveLinesOnlyWhenTheLevelIsEnabled) {
    struct Case {
        const char* description;
        navu_log_level_t traceLevel;
        navu_log_level_t loggerLowest;
        bool callLogEntry;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"enabled",
         NAVU_LOG_TRACE,
         NAVU_LOG_TRACE,
         true,
         {"0:Betrete navu::test::traced", "0:Verlasse navu::test::traced"}},
        {"enabledAtItsOwnLevel",
         NAVU_LOG_INFO,
         NAVU_LOG_INFO,
         true,
         {"2:Betrete navu::test::traced", "2:Verlasse navu::test::traced"}},
        {"disabled", NAVU_LOG_TRACE, NAVU_LOG_DEBUG, true, {}},
        {"withoutLogEntry", NAVU_LOG_TRACE, NAVU_LOG_TRACE, false, {}},
    };
    for (const Case& trace : cases) {
        SCOPED_TRACE(trace.description);
        RecordingLogger logger(trace.loggerLowest);
        {
            // The inner block ends this object's life before the comparison, so its leaving line
            // is already recorded by then.
            FunctionLogger functionLogger(&logger, trace.traceLevel);
            if (trace.callLogEntry) {
                functionLogger.logEntry("navu::test::traced");
            }
            logger.log("Rumpf", NAVU_LOG_ERROR);
        }
        std::vector<std::string> expected = trace.expected;
        // The body's line belongs between entry and leaving: at index 1 when two lines are
        // expected, at index 0 when none are, which leaves just "4:Rumpf".
        expected.insert(expected.begin() + (expected.empty() ? 0 : 1), "4:Rumpf");
        EXPECT_EQ(expected, logger.lines);
    }
}

TEST(FunctionLoggerTest, NullLoggerWritesNothing) {
    // Nothing is asserted: the test passes if construction, logEntry and destruction all cope with
    // the null logger.
    FunctionLogger functionLogger(nullptr, NAVU_LOG_TRACE);
    functionLogger.logEntry("navu::test::traced");
}

}  // namespace
