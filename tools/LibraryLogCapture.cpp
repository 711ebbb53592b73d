/*
 * Redirects the library's loggers into a list of messages for as long as the object lives,
 * optionally echoing them to standard error. The sinks point back at this object, so it must not
 * move while they are installed, and the destructor takes them off before the list is destroyed.
 */
#include "tools/LibraryLogCapture.h"

#include <algorithm>
#include <iostream>

#include "toolkit/Logger.h"

namespace navu::tool {

namespace {

const char* const kLoggerNames[] = {"navu.plugin2", "navu.tools"};
constexpr int kAllLevelsOff = 5;

}  // namespace

LibraryLogCapture::LibraryLogCapture(int lowestCaptured, std::optional<int> echoFrom) : echoFrom(echoFrom) {
    // The lower limit serves both uses: capturing from 3 and echoing from 1 gives 1, so messages
    // below 3 are captured as well. Without an echo it stays 3.
    const int threshold = std::min(lowestCaptured, echoFrom.value_or(kAllLevelsOff));
    for (const char* name : kLoggerNames) {
        navu::tools::Logger* logger = navu::tools::Logger::getInstance(name);
        const std::string loggerName = name;
        logger->setThreshold(static_cast<navu_log_level_t>(threshold));
        logger->setSink([this, loggerName](navu_log_level_t level, const std::string& text) {
            record(loggerName, level, text);
        });
    }
}

LibraryLogCapture::~LibraryLogCapture() {
    // The service factory outlives main and logs while it is torn down; from
    // here on that goes to the default sink, or nowhere.
    for (const char* name : kLoggerNames) {
        navu::tools::Logger* logger = navu::tools::Logger::getInstance(name);
        logger->setSink({});
        logger->setThreshold(static_cast<navu_log_level_t>(echoFrom.value_or(kAllLevelsOff)));
    }
}

void LibraryLogCapture::record(const std::string& logger, int level, const std::string& text) {
    captured.push_back(LibraryLogMessage{logger, level, text});
    // Capturing has no level test of its own; only the echo does.
    if (echoFrom && level >= *echoFrom) {
        std::cerr << logger << " [" << level << "] " << text << '\n';
    }
}

}  // namespace navu::tool
