#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "toolkit/Logger.h"

namespace navutest {

struct LogLine {
    int level;
    std::string text;
    friend bool operator==(const LogLine& a, const LogLine& b) { return a.level == b.level && a.text == b.text; }
    // Failure messages show a line as its level and text, not as bytes.
    friend void PrintTo(const LogLine& line, std::ostream* stream) {
        *stream << "{" << line.level << ", \"" << line.text << "\"}";
    }
};

// Captures every message of one logger (default "navu.plugin2") from the given
// level up while it lives; restores the default sink and threshold after.
class LogCapture {
public:
    explicit LogCapture(navu_log_level_t lowest = NAVU_LOG_DEBUG, const std::string& loggerName = "navu.plugin2");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return captured; }
    // The texts of the captured messages, without their levels.
    std::vector<std::string> texts() const;
    // The captured lines at exactly `level`.
    std::vector<std::string> textsAt(int level) const;
    // Whether a captured text contains `part`.
    bool contains(const std::string& part) const;
    void clear() { captured.clear(); }

private:
    navu::tools::Logger* logger;
    std::vector<LogLine> captured;
};

}  // namespace navutest
