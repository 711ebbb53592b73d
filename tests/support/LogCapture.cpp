/*
 * Collects the messages of one logger in a list that tests can query. The constructor sets the
 * threshold and installs a sink that appends to the list, the query methods scan it in arrival
 * order, and the destructor detaches the sink.
 */
#include "tests/support/LogCapture.h"

namespace navutest {

LogCapture::LogCapture(navu_log_level_t lowest, const std::string& loggerName)
    : logger(navu::tools::Logger::getInstance(loggerName)) {
    logger->setThreshold(lowest);
    // The sink holds a pointer to this object, so it must be replaced before the object dies.
    logger->setSink([this](navu_log_level_t level, const std::string& text) {
        captured.push_back(LogLine{static_cast<int>(level), text});
    });
}

LogCapture::~LogCapture() {
    logger->setSink({});
    // The threshold becomes the fixed level 5, whatever it was before the capture.
    logger->setThreshold(static_cast<navu_log_level_t>(5));
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> result;
    for (const LogLine& line : captured) {
        result.push_back(line.text);
    }
    return result;
}

std::vector<std::string> LogCapture::textsAt(int level) const {
    std::vector<std::string> result;
    for (const LogLine& line : captured) {
        if (line.level == level) {
            result.push_back(line.text);
        }
    }
    return result;
}

bool LogCapture::contains(const std::string& part) const {
    for (const LogLine& line : captured) {
        if (line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace navutest
