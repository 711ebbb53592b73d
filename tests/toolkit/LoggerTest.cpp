/*
 * Checks that a logger is shared by its name, filters messages by a numeric threshold, and hands
 * what passes to a sink or, without one, to stderr. The tests observe this through a digit string
 * of the enabled levels, sinks that append to local vectors, and captured stderr. Loggers outlive
 * the test that first asks for them, so the tests use separate names to keep thresholds and sinks
 * apart. The environment has to be set before a name is first requested, because later changes do
 * not reach an existing logger.
 */
#include "toolkit/Logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestPlatform.h"

namespace {

using navu::tools::Logger;

// Ascending order matters, as the expected strings list the digits 0 to 4 lowest first. The
// threshold 5 lies above all of these and enables none.
const navu_log_level_t kAllLevels[] = {NAVU_LOG_TRACE, NAVU_LOG_DEBUG, NAVU_LOG_INFO, NAVU_LOG_WARNING, NAVU_LOG_ERROR};

// The enabled levels of `logger` as digits, lowest first ("34" for 3 and 4).
std::string enabledLevels(Logger& logger) {
    std::string enabled;
    for (navu_log_level_t level : kAllLevels) {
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
    // The empty name is accepted like any other and yields a logger, not null.
    EXPECT_NE(nullptr, Logger::getInstance(""));
}

TEST(LoggerTest, ThresholdIsTheLowestEnabledLevel) {
    Logger& logger = *Logger::getInstance("navu.test.threshold");
    // Indexed by threshold: entry 3 is "34" because levels 0 to 2 fall below it, and entry 5 is
    // empty because nothing passes.
    const std::vector<std::string> expected = {"01234", "1234", "234", "34", "4", ""};
    for (int threshold = 0; threshold <= 5; ++threshold) {
        logger.setThreshold(static_cast<navu_log_level_t>(threshold));
        EXPECT_EQ(expected[threshold], enabledLevels(logger)) << "threshold " << threshold;
    }
}

TEST(LoggerTest, SinkReceivesEnabledMessagesUntilTheDefaultIsRestored) {
    Logger& logger = *Logger::getInstance("navu.test.sink");
    logger.setThreshold(NAVU_LOG_WARNING);
    std::vector<std::string> received;
    // The sink holds a reference to a local vector while the logger lives on, so it has to be
    // removed before the test returns.
    logger.setSink([&received](navu_log_level_t level, const std::string& text) {
        received.push_back(std::to_string(static_cast<int>(level)) + ":" + text);
    });

    logger.log("Warnung", NAVU_LOG_WARNING);
    logger.log("Fortschritt", NAVU_LOG_INFO);
    logger.log("Fehler", NAVU_LOG_ERROR);
    // INFO is 2 and below the threshold 3, so "Fortschritt" is dropped before it reaches the sink.
    EXPECT_EQ((std::vector<std::string>{"3:Warnung", "4:Fehler"}), received);

    logger.setSink({});
    ::testing::internal::CaptureStderr();
    logger.log("auf stderr", NAVU_LOG_ERROR);
    logger.log("unterdrueckt", NAVU_LOG_DEBUG);
    // The default output is the level in brackets, the logger's name and the text. The threshold
    // set earlier survives the change of sink, so DEBUG stays out.
    EXPECT_EQ("[4] navu.test.sink: auf stderr\n", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(2u, received.size());
}

TEST(LoggerTest, SinkForAllTakesEveryLoggerWithItsNameThoseMadeLaterIncluded) {
    Logger& before = *Logger::getInstance("navu.test.before");
    std::vector<std::string> received;
    Logger::setSinkForAll([&received](const std::string& name, navu_log_level_t level, const std::string& text) {
        received.push_back(name + " " + std::to_string(static_cast<int>(level)) + ":" + text);
    });
    Logger& later = *Logger::getInstance("navu.test.later");
    before.log("vorher", NAVU_LOG_WARNING);
    later.log("nachher", NAVU_LOG_ERROR);
    // No threshold is set in this test: INFO is held back by the initial one, which is 3 unless
    // NAVU_LOG_LEVEL gives another.
    later.log("unterdrueckt", NAVU_LOG_INFO);
    EXPECT_EQ((std::vector<std::string>{"navu.test.before 3:vorher", "navu.test.later 4:nachher"}), received);

    // A logger's own sink takes the place of the one for all, for that logger.
    std::vector<std::string> own;
    later.setSink([&own](navu_log_level_t, const std::string& text) { own.push_back(text); });
    later.log("eigen", NAVU_LOG_ERROR);
    before.log("gemeinsam", NAVU_LOG_ERROR);
    EXPECT_EQ((std::vector<std::string>{"eigen"}), own);
    // Two earlier messages plus "gemeinsam" make three; "eigen" went to the logger's own sink
    // alone.
    EXPECT_EQ(3u, received.size());

    // Removed, the sink is not called again, by old or new loggers.
    Logger::setSinkForAll({});
    ::testing::internal::CaptureStderr();
    before.log("eins", NAVU_LOG_ERROR);
    // Clearing the sink for all also ends this logger's own sink: "zwei" goes to stderr and `own`
    // keeps its single entry.
    later.log("zwei", NAVU_LOG_ERROR);
    Logger::getInstance("navu.test.afterwards")->log("drei", NAVU_LOG_ERROR);
    EXPECT_EQ("[4] navu.test.before: eins\n[4] navu.test.later: zwei\n[4] navu.test.afterwards: drei\n",
              ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(3u, received.size());
    EXPECT_EQ(1u, own.size());
}

// Read for every logger made, a value that is no level is reported once.
TEST(LoggerTest, EnvironmentValueThatIsNoLevelIsReportedOnce) {
    navutest::setEnvironment("NAVU_LOG_LEVEL", "zwei");
    ::testing::internal::CaptureStderr();
    Logger& first = *Logger::getInstance("navu.test.invalid.first");
    Logger& second = *Logger::getInstance("navu.test.invalid.second");
    // A different invalid value brings no second report, so the limit is per process, not per
    // value. In a shared process this test therefore has to run before the next one, which sets
    // invalid values too.
    navutest::setEnvironment("NAVU_LOG_LEVEL", "9");
    Logger::getInstance("navu.test.invalid.third");
    const std::string output = ::testing::internal::GetCapturedStderr();
    navutest::unsetEnvironment("NAVU_LOG_LEVEL");
    EXPECT_EQ("[3] navu.tools: Logger  NAVU_LOG_LEVEL ist keine Stufe von 0 bis 5 und wird nicht beachtet: \"zwei\"\n",
              output);
    EXPECT_EQ("34", enabledLevels(first));
    EXPECT_EQ("34", enabledLevels(second));
}

// The threshold comes from the environment when a logger is first made, so
// each case uses a logger name of its own.
TEST(LoggerTest, InitialThresholdComesFromTheEnvironment) {
    struct Case {
        const char* value;  // null: unset
        std::string expectedEnabled;
    };
    // Only a whole value from 0 to 5 counts. "12" is not read as 1, and out-of-range, empty or
    // non-numeric values give the same threshold 3 as an unset variable.
    const std::vector<Case> cases = {
        {nullptr, "34"}, {"0", "01234"}, {"1", "1234"}, {"4", "4"},   {"5", ""},
        {"6", "34"},     {"-1", "34"},   {"", "34"},    {"12", "34"}, {"zwei", "34"},
    };
    const char* original = std::getenv("NAVU_LOG_LEVEL");
    // Copied before the loop, since changing the environment can invalidate the pointer from
    // getenv. Afterwards `original` is only compared with null, which tells an unset variable from
    // an empty one.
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
    if (original != nullptr) {
        navutest::setEnvironment("NAVU_LOG_LEVEL", saved);
    } else {
        navutest::unsetEnvironment("NAVU_LOG_LEVEL");
    }
}

}  // namespace
