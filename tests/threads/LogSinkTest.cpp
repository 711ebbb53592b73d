// The toolkit logger's sink replaced while other threads log through it.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/Logger.h"

namespace {

using navu::tools::Logger;

// Four threads log without pause while the sink is replaced again and again,
// the last time by the default. A sink counts each call that reaches it
// after setSink replaced it, which must never happen; the work inside the
// sink widens the window in which a replacement that does not wait for
// calls in flight would be caught.
TEST(LogSinkOnManyThreads, ReplacedSinkIsNeverCalledOnceSetSinkReturned) {
    Logger& logger = *Logger::getInstance("navu.test.threads.sink");
    logger.setThreshold(NAVU_LOG_INFO);
    constexpr int kGenerations = 200;
    std::vector<std::atomic<bool>> retired(kGenerations);
    std::atomic<long> callsAfterRetirement{0};
    std::atomic<long> calls{0};
    std::atomic<bool> stop{false};

    std::vector<std::thread> writers;
    writers.reserve(4);
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&] {
            while (!stop.load()) {
                logger.log("Nachricht", NAVU_LOG_INFO);
            }
        });
    }
    for (int generation = 0; generation < kGenerations; ++generation) {
        logger.setSink([&, generation](navu_log_level_t, const std::string&) {
            ++calls;
            for (int spin = 0; spin < 200; ++spin) {
                std::atomic_signal_fence(std::memory_order_seq_cst);
            }
            std::this_thread::yield();
            if (retired[generation].load()) {
                ++callsAfterRetirement;
            }
        });
        while (calls.load() < generation * 4L) {
            std::this_thread::yield();
        }
        if (generation > 0) {
            retired[generation - 1] = true;
        }
    }
    // Standard error is captured, so the default's lines go nowhere.
    ::testing::internal::CaptureStderr();
    logger.setSink({});
    retired[kGenerations - 1] = true;
    stop = true;
    for (std::thread& writer : writers) {
        writer.join();
    }
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(callsAfterRetirement.load(), 0);
    EXPECT_GE(calls.load(), (kGenerations - 1) * 4L);
}

// A sink may replace itself: setSink then returns at once instead of
// waiting for the call it is made from.
TEST(LogSinkOnManyThreads, SinkMayReplaceItself) {
    Logger& logger = *Logger::getInstance("navu.test.threads.self");
    logger.setThreshold(NAVU_LOG_INFO);
    std::vector<std::string> second;
    int firstCalls = 0;
    logger.setSink([&](navu_log_level_t, const std::string&) {
        ++firstCalls;
        logger.setSink([&second](navu_log_level_t, const std::string& text) { second.push_back(text); });
    });
    logger.log("eins", NAVU_LOG_INFO);
    logger.log("zwei", NAVU_LOG_INFO);
    logger.setSink({});
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(second, std::vector<std::string>{"zwei"});
}

}  // namespace
