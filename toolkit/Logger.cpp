#include "toolkit/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace navu::tools {

namespace {

constexpr int disablingThreshold = Logger::disablingThreshold;
constexpr int defaultThreshold = NAVU_LOG_WARNING;

// Every logger ever handed out. It is created on first use and deliberately
// never destroyed: static destructors of other libraries may still log while
// this library's statics are torn down.
struct LoggerRegistry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Logger>> loggers;
};

LoggerRegistry& registry() {
    static LoggerRegistry* const instance = new LoggerRegistry();
    return *instance;
}

// NAVU_LOG_LEVEL as one whole number from 0 to 5; anything else gives the default.
int thresholdFromEnvironment() {
    const char* text = std::getenv("NAVU_LOG_LEVEL");
    if (text == nullptr || text[0] < '0' || text[0] > '0' + disablingThreshold || text[1] != '\0') {
        return defaultThreshold;
    }
    return text[0] - '0';
}

void writeToStandardError(const std::string& name, navu_log_level_t level, const std::string& text) {
    // One write per message, so that lines of concurrent writers do not interleave.
    const std::string line = "[" + std::to_string(static_cast<int>(level)) + "] " + name + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

Logger* Logger::getInstance(const std::string& name) {
    LoggerRegistry& loggers = registry();
    const std::lock_guard<std::mutex> lock(loggers.mutex);
    std::unique_ptr<Logger>& logger = loggers.loggers[name];
    if (!logger) {
        logger.reset(new Logger(name));
    }
    return logger.get();
}

Logger::Logger(const std::string& name) : name(name), threshold(thresholdFromEnvironment()) {}

Logger::~Logger() = default;

void Logger::log(const std::string& text, navu_log_level_t level) {
    if (!isEnabled(level)) {
        return;
    }
    if (sink) {
        sink(level, text);
    } else {
        writeToStandardError(name, level, text);
    }
}

bool Logger::isEnabled(navu_log_level_t level) {
    return enables(level);
}

void Logger::setThreshold(navu_log_level_t lowestEnabled) {
    threshold.store(static_cast<int>(lowestEnabled), std::memory_order_relaxed);
}

void Logger::setSink(Sink newSink) {
    sink = std::move(newSink);
}

}  // namespace navu::tools
