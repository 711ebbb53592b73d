#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "plugin2/iface/ILogger.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// A named logger. Loggers live for the whole process; getInstance returns the
// same object for the same name and never null. The initial threshold comes
// from NAVU_LOG_LEVEL (0 to 5), else 3. By default every message goes to
// standard error as one line with its level and the logger's name.
//
// Threads: every operation may be called from any thread. A message goes to
// the sink on the thread that logs it, without any lock of the logger held,
// so a sink may log, take locks of its own and call setSink; the messages of
// one thread reach the sink in the order they were logged.
class NAVU_TOOLS_API Logger : public navu::plugin2::iface::ILogger {
public:
    using Sink = std::function<void(navu_log_level_t level, const std::string& text)>;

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

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    explicit Logger(const std::string& name);

    std::string name;
    // Read by enables without a lock, so that a change made on another
    // thread is no data race.
    std::atomic<int> threshold;
    // The sink and the calls of it in flight.
    struct SinkState;
    std::unique_ptr<SinkState> sinkState;
};

}  // namespace navu::tools
