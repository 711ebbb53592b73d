#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "plugin2/iface/ILogger.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

namespace detail {
struct LoggerSinkState;
}

// A named logger. Loggers live for the whole process; getInstance returns the
// same object for the same name and never null. The initial threshold comes
// from NAVU_LOG_LEVEL (0 to 5), else 3; any other value of it is reported once,
// at level 3 through "navu.tools". By default every message goes to standard
// error as one line with its level and the logger's name.
//
// Threads: every operation may be called from any thread. A message goes to
// the sink on the thread that logs it, without any lock of the logger held,
// so a sink may log, take locks of its own and call setSink; the messages of
// one thread reach the sink in the order they were logged.
class NAVU_TOOLS_API Logger : public navu::plugin2::iface::ILogger {
public:
    using Sink = std::function<void(navu_log_level_t level, const std::string& text)>;
    using NamedSink =
        std::function<void(const std::string& loggerName, navu_log_level_t level, const std::string& text)>;

    static Logger* getInstance(const std::string& name);

    ~Logger() override;
    void log(const std::string& text, navu_log_level_t level) override;
    // True when `level` is at or above the threshold.
    bool isEnabled(navu_log_level_t level) override;
    // What isEnabled answers, without a virtual call: for callers that check
    // a level in every operation, mostly to find it disabled.
    bool enables(navu_log_level_t level) const {
        const int lowestEnabled = threshold.load(std::memory_order_relaxed);
        return lowestEnabled < disablingThreshold && static_cast<int>(level) >= lowestEnabled;
    }

    // The threshold that disables every level.
    static constexpr int disablingThreshold = 5;

    // The lowest enabled level; disablingThreshold disables every level.
    void setThreshold(navu_log_level_t lowestEnabled);
    // Every message this logger writes from now on goes to `sink`; an empty
    // function restores the standard-error default. Returns once no other
    // thread is calling the sink it replaces, which is then never called
    // again (called from that sink itself, it returns at once) and destroyed.
    // A sink that waits for a thread calling setSink therefore deadlocks.
    void setSink(Sink sink);
    // Every message of every logger, those made later included (navuplugin2's
    // "navu.plugin2" and this library's "navu.tools" among them), goes to
    // `sink` with the logger's name, as setSink on each logger would do; an
    // empty function restores standard error for all. A later setSink on one
    // logger takes its place for that logger. The sink must stay callable
    // until it is replaced or removed, and at most until the end of the
    // process begins (see removeSinksAtExit).
    static void setSinkForAll(NamedSink sink);
    // Makes the end of the process (exit, or the return from main) remove
    // every sink, as setSinkForAll({}) does, before it destroys the static
    // objects made until this call: their destructors then log to standard
    // error and call no sink, which may use what main has destroyed already.
    // navuplugin2 calls it once it has made its service factory, so that the
    // factory's teardown at the end of the process calls no host sink; an
    // unloading of navuplugin2 alone leaves the sinks as they are.
    static void removeSinksAtExit();

    // Asked first about every message a logger is to write, on the thread
    // that logs it: a deferral that returns true has taken the message and
    // hands it to log() again later (then returning false for it); the
    // logger writes nothing now. A library that calls the toolkit under a
    // lock of its own so keeps every sink from running under that lock.
    // Null, the default, defers nothing; one deferral serves the process.
    using Deferral = bool (*)(Logger& logger, navu_log_level_t level, const std::string& text);
    static void setDeferral(Deferral deferral);

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    explicit Logger(const std::string& name);

    std::string name;
    // Read by enables without a lock, so that a change made on another
    // thread is no data race.
    std::atomic<int> threshold;
    // The sink and the calls of it in flight.
    std::unique_ptr<detail::LoggerSinkState> sinkState;
};

}  // namespace navu::tools
