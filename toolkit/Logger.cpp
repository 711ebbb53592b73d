#include "toolkit/Logger.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/detail/ForkHandlers.h"

namespace navu::tools {

namespace {

constexpr int kDefaultThreshold = NAVU_LOG_WARNING;

std::atomic<Logger::Deferral> deferral{nullptr};

// Every logger ever handed out. It is created on first use and deliberately
// never destroyed: static destructors of other libraries may still log while
// this library's statics are torn down.
struct LoggerRegistry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Logger>> loggers;
    // What setSinkForAll gave last: every logger made from then on gets it.
    Logger::NamedSink sinkForAll;
    // A NAVU_LOG_LEVEL that is no level is reported once in the process.
    bool invalidLevelReported = false;
    // The sink state of every logger, for the fork handlers.
    std::vector<detail::LoggerSinkState*> sinkStates;
};

void lockBeforeFork();
void unlockInParent();
void forgetOtherThreadsInChild();

LoggerRegistry& registry() {
    static LoggerRegistry* const kInstance = [] {
        auto* made = new LoggerRegistry();
        detail::installForkHandlers(&lockBeforeFork, &unlockInParent, &forgetOtherThreadsInChild);
        return made;
    }();
    return *kInstance;
}

// NAVU_LOG_LEVEL as one whole number from 0 to 5; anything else gives the
// default, and a value that is set and no level is kept in `invalidText`.
int thresholdFromEnvironment(std::string& invalidText) {
    const char* text = std::getenv("NAVU_LOG_LEVEL");
    if (text == nullptr || text[0] == '\0') {
        return kDefaultThreshold;
    }
    if (text[0] < '0' || text[0] > '0' + Logger::disablingThreshold || text[1] != '\0') {
        invalidText = text;
        return kDefaultThreshold;
    }
    return text[0] - '0';
}

Logger::Sink sinkWithName(const std::string& name, const Logger::NamedSink& sink) {
    if (!sink) {
        return {};
    }
    return [name, sink](navu_log_level_t level, const std::string& text) { sink(name, level, text); };
}

void writeToStandardError(const std::string& name, navu_log_level_t level, const std::string& text) {
    // One write per message, so that lines of concurrent writers do not interleave.
    const std::string line = "[" + std::to_string(static_cast<int>(level)) + "] " + name + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

struct detail::LoggerSinkState {
    std::mutex mutex;
    std::condition_variable callEnded;
    // Null: standard error.
    std::shared_ptr<const Logger::Sink> current;
    // One entry per call of a sink in flight.
    std::vector<std::pair<const Logger::Sink*, std::thread::id>> calls;

    bool isCalledByAnotherThread(const Logger::Sink* sink) const {
        const std::thread::id self = std::this_thread::get_id();
        return std::any_of(calls.begin(), calls.end(),
                           [&](const auto& call) { return call.first == sink && call.second != self; });
    }
};

namespace {

// Each mutex is held briefly and calls nothing, so a fork waits for them and
// the child finds them free, without the sink calls of threads that do not
// exist there (which setSink would wait for).
void lockBeforeFork() {
    LoggerRegistry& loggers = registry();
    loggers.mutex.lock();
    for (detail::LoggerSinkState* state : loggers.sinkStates) {
        state->mutex.lock();
    }
}

void unlockInParent() {
    LoggerRegistry& loggers = registry();
    for (detail::LoggerSinkState* state : loggers.sinkStates) {
        state->mutex.unlock();
    }
    loggers.mutex.unlock();
}

void forgetOtherThreadsInChild() {
    LoggerRegistry& loggers = registry();
    const std::thread::id self = std::this_thread::get_id();
    for (detail::LoggerSinkState* state : loggers.sinkStates) {
        state->calls.erase(std::remove_if(state->calls.begin(), state->calls.end(),
                                          [&](const auto& call) { return call.second != self; }),
                           state->calls.end());
        new (&state->callEnded) std::condition_variable();
        state->mutex.unlock();
    }
    loggers.mutex.unlock();
}

}  // namespace

Logger* Logger::getInstance(const std::string& name) {
    LoggerRegistry& loggers = registry();
    Logger* result = nullptr;
    std::string invalidLevel;
    {
        const std::lock_guard<std::mutex> lock(loggers.mutex);
        std::unique_ptr<Logger>& logger = loggers.loggers[name];
        if (logger) {
            return logger.get();
        }
        logger.reset(new Logger(name));
        loggers.sinkStates.push_back(logger->sinkState.get());
        logger->threshold.store(thresholdFromEnvironment(invalidLevel), std::memory_order_relaxed);
        logger->setSink(sinkWithName(name, loggers.sinkForAll));
        result = logger.get();
        if (loggers.invalidLevelReported) {
            invalidLevel.clear();
        }
        loggers.invalidLevelReported = loggers.invalidLevelReported || !invalidLevel.empty();
    }
    // Reported once the registry is free again: the report makes a logger.
    if (!invalidLevel.empty()) {
        getInstance("navu.tools")
            ->log("Logger  NAVU_LOG_LEVEL ist keine Stufe von 0 bis 5 und wird nicht beachtet: \"" + invalidLevel +
                      "\"",
                  NAVU_LOG_WARNING);
    }
    return result;
}

Logger::Logger(const std::string& name)
    : name(name), threshold(kDefaultThreshold), sinkState(std::make_unique<detail::LoggerSinkState>()) {}

Logger::~Logger() = default;

void Logger::log(const std::string& text, navu_log_level_t level) {
    if (!isEnabled(level)) {
        return;
    }
    if (const Deferral deferring = deferral.load(std::memory_order_acquire);
        deferring != nullptr && deferring(*this, level, text)) {
        return;
    }
    detail::LoggerSinkState& state = *sinkState;
    std::shared_ptr<const Sink> sink;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        sink = state.current;
        if (sink) {
            state.calls.emplace_back(sink.get(), std::this_thread::get_id());
        }
    }
    if (!sink) {
        writeToStandardError(name, level, text);
        return;
    }
    // Ends the call also when the sink throws.
    struct CallInFlight {
        detail::LoggerSinkState& state;
        const Sink* sink;
        ~CallInFlight() {
            const std::lock_guard<std::mutex> lock(state.mutex);
            state.calls.erase(
                std::find(state.calls.begin(), state.calls.end(), std::make_pair(sink, std::this_thread::get_id())));
            state.callEnded.notify_all();
        }
    } const call{state, sink.get()};
    (*sink)(level, text);
}

bool Logger::isEnabled(navu_log_level_t level) {
    return enables(level);
}

void Logger::setThreshold(navu_log_level_t lowestEnabled) {
    threshold.store(static_cast<int>(lowestEnabled), std::memory_order_relaxed);
}

void Logger::setSink(Sink newSink) {
    std::shared_ptr<const Sink> replacement;
    if (newSink) {
        replacement = std::make_shared<const Sink>(std::move(newSink));
    }
    detail::LoggerSinkState& state = *sinkState;
    std::shared_ptr<const Sink> replaced;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        replaced = std::exchange(state.current, std::move(replacement));
        if (replaced) {
            state.callEnded.wait(lock, [&] { return !state.isCalledByAnotherThread(replaced.get()); });
        }
    }
    // The replaced sink's captures are destroyed here, outside the lock,
    // unless a call of it on this thread still runs.
}

void Logger::setDeferral(Deferral newDeferral) {
    deferral.store(newDeferral, std::memory_order_release);
}

void Logger::removeSinksAtExit() {
    // Registered from this library, the handler runs at the end of the
    // process, or earlier when this library itself is unloaded.
    std::atexit([] { setSinkForAll({}); });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature takes a copy.
void Logger::setSinkForAll(NamedSink newSink) {
    LoggerRegistry& loggers = registry();
    std::vector<Logger*> existing;
    {
        const std::lock_guard<std::mutex> lock(loggers.mutex);
        loggers.sinkForAll = newSink;
        for (const auto& [name, logger] : loggers.loggers) {
            existing.push_back(logger.get());
        }
    }
    // Outside the registry's lock: a sink that is still running may make a
    // logger, and setSink may wait for it to return.
    for (Logger* logger : existing) {
        logger->setSink(sinkWithName(logger->name, newSink));
    }
}

}  // namespace navu::tools
