/*
 * Exercises named loggers: their identity, their threshold, where their output goes and how the
 * environment sets their starting level. getInstance hands back the same object for a repeated
 * name, so a threshold or sink set in one test would still be there in another; each test
 * therefore works under names of its own.
 */
#include "toolkit/Logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestPlatform.h"

namespace {

using navu::tools::Logger;

// Ascending order matters, as enabledLevels appends digits in this order and the expected strings
// rely on it.
const navu_log_level_t allLevels[] = {NAVU_LOG_TRACE, NAVU_LOG_DEBUG, NAVU_LOG_INFO, NAVU_LOG_WARNING, NAVU_LOG_ERROR};

// The enabled levels of `logger` as digits, lowest first ("34" for 3 and 4).
std::string enabledLevels(Logger& logger) {
    std::string enabled;
    for (navu_log_level_t level : allLevels) {
        if (logger.isEnabled(level)) {
            enabled += std::to_string(static_cast<int>(level));
        }
    }
    return enabled;
}

TEST(LoggerTest, OneLoggerPerName) {
    Logger* first = Logger::getInstance("navu.test.instance");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Logger::getInstance("navu.test.instance"));
    EXPECT_NE(first, Logger::getInstance("navu.test.other"));
    // An empty name is accepted and yields a logger too.
    EXPECT_NE(nullptr, Logger::getInstance(""));
}

TEST(LoggerTest, ThresholdIsTheLowestEnabledLevel) {
    Logger& logger = *Logger::getInstance("navu.test.threshold");
    const std::vector<std::string> expected = {"01234", "1234", "234", "34", "4", ""};
    // The threshold doubles as the index into expected. It runs to 5, one above NAVU_LOG_ERROR,
    // where no level is enabled; at 3 the result is "34".
    for (int threshold = 0; threshold <= 5; ++threshold) {
        logger.setThreshold(static_cast<navu_log_level_t>(threshold));
        EXPECT_EQ(expected[threshold], enabledLevels(logger)) << "threshold " << threshold;
    }
}

TEST(LoggerTest, SinkReceivesEnabledMessagesUntilTheDefaultIsRestored) {
    Logger& logger = *Logger::getInstance("navu.test.sink");
    logger.setThreshold(NAVU_LOG_WARNING);
    std::vector<std::string> received;
    // The sink refers to a local vector, so it has to be replaced before the test returns, because
    // the logger can still be reached by name afterwards.
    logger.setSink([&received](navu_log_level_t level, const std::string& text) {
        received.push_back(std::to_string(static_cast<int>(level)) + ":" + text);
    });

    logger.log("Warnung", NAVU_LOG_WARNING);
    logger.log("Fortschritt", NAVU_LOG_INFO);
    logger.log("Fehler", NAVU_LOG_ERROR);
    // Info is 2, below the threshold of 3, so "Fortschritt" never reaches the sink.
    EXPECT_EQ((std::vector<std::string>{"3:Warnung", "4:Fehler"}), received);

    // An empty function brings back the default output, which writes level, logger name and text
    // to stderr.
    logger.setSink({});
    ::testing::internal::CaptureStderr();
    logger.log("auf stderr", NAVU_LOG_ERROR);
    logger.log("unterdrueckt", NAVU_LOG_DEBUG);
    EXPECT_EQ("[4] navu.test.sink: auf stderr\n", ::testing::internal::GetCapturedStderr());
    // Still two entries: the old sink saw nothing of the later messages.
    EXPECT_EQ(2u, received.size());
}

// The threshold comes from the environment when a logger is first made, so
// each case uses a logger name of its own.
TEST(LoggerTest, InitialThresholdComesFromTheEnvironment) {
    struct Case {
        const char* value;  // null: unset
        std::string expectedEnabled;
    };
    // Only a single digit from 0 to 5 is taken; out-of-range, empty, longer or non-numeric values
    // fall back to "34", the same as unset.
    const std::vector<Case> cases = {
        {nullptr, "34"}, {"0", "01234"}, {"1", "1234"}, {"4", "4"},   {"5", ""},
        {"6", "34"},     {"-1", "34"},   {"", "34"},    {"12", "34"}, {"zwei", "34"},
    };
    const char* original = std::getenv("NAVU_LOG_LEVEL");
    // Copied at once, since changing the variable in the loop may invalidate the pointer from
    // getenv.
    const std::string saved = original != nullptr ? original : "";
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& environment = cases[index];
        SCOPED_TRACE(environment.value != nullptr ? environment.value : "(unset)");
        if (environment.value == nullptr) {
            navutest::unsetEnvironment("NAVU_LOG_LEVEL");
        } else {
            navutest::setEnvironment("NAVU_LOG_LEVEL", environment.value);
        }
        EXPECT_EQ(environment.expectedEnabled,
                  enabledLevels(*Logger::getInstance("navu.test.environment." + std::to_string(index))));
    }
    // Tests the pointer rather than the saved text, so a variable that was set but empty is not
    // turned into an unset one.
    if (original != nullptr) {
        navutest::setEnvironment("NAVU_LOG_LEVEL", saved);
    } else {
        navutest::unsetEnvironment("NAVU_LOG_LEVEL");
    }
}

}  // namespace
