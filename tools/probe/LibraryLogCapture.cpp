/*
 * Routes the messages of two loggers into one list while a capture object lives. The constructor
 * installs a sink on each logger, each sink calls record, and record stores the message and may
 * pass it to echo. Callers take a mark before an operation and read what came after it with since
 * or textsSince. The JSON conversions let a list cross from a probe process to the tool, where
 * replay shows it.
 */
#include "tools/probe/LibraryLogCapture.h"

#include <algorithm>
#include <iostream>

#include <nlohmann/json.hpp>

#include "toolkit/Logger.h"

namespace navu::cli {

namespace {

const char* const kLoggerNames[] = {"navu.plugin2", "navu.tools"};
constexpr int kAllLevelsOff = 5;

}  // namespace

void to_json(nlohmann::json& json, const LibraryLogMessage& message) {
    json = {{"logger", message.logger}, {"level", message.level}, {"text", message.text}};
}

// Throws when a key is absent or has the wrong type, so a damaged report is not read as default
// values.
void from_json(const nlohmann::json& json, LibraryLogMessage& message) {
    json.at("logger").get_to(message.logger);
    json.at("level").get_to(message.level);
    json.at("text").get_to(message.text);
}

LibraryLogCapture::LibraryLogCapture(int lowestCaptured, std::optional<int> echoFrom) : echoFrom(echoFrom) {
    // The lower bound wins, since a message must pass the logger to be shown: 3 with an echo level
    // of 1 gives 1, and 3 without one gives min(3, 5) = 3. The list can therefore hold messages
    // below lowestCaptured.
    const int threshold = std::min(lowestCaptured, echoFrom.value_or(kAllLevelsOff));
    for (const char* name : kLoggerNames) {
        navu::tools::Logger* logger = navu::tools::Logger::getInstance(name);
        const std::string loggerName = name;
        logger->setThreshold(static_cast<navu_log_level_t>(threshold));
        // The sink keeps a plain pointer to this object, so the destructor has to replace it.
        logger->setSink(
            [this, loggerName](navu_log_level_t level, const std::string& text) { record(loggerName, level, text); });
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

std::vector<LibraryLogMessage> LibraryLogCapture::since(std::size_t mark) const {
    if (mark >= captured.size()) {
        return {};
    }
    return std::vector<LibraryLogMessage>(captured.begin() + static_cast<std::ptrdiff_t>(mark), captured.end());
}

std::vector<std::string> LibraryLogCapture::textsSince(std::size_t mark, int level) const {
    std::vector<std::string> texts;
    for (std::size_t index = mark; index < captured.size(); ++index) {
        if (captured[index].level >= level) {
            texts.push_back(captured[index].text);
        }
    }
    return texts;
}

// Follows echoFrom but not setEcho, and adds nothing to the captured list.
void LibraryLogCapture::replay(const std::vector<LibraryLogMessage>& messages) const {
    for (const LibraryLogMessage& message : messages) {
        echo(message);
    }
}

void LibraryLogCapture::record(const std::string& logger, int level, const std::string& text) {
    captured.push_back(LibraryLogMessage{logger, level, text});
    if (echoing) {
        echo(captured.back());
    }
}

void LibraryLogCapture::echo(const LibraryLogMessage& message) const {
    if (echoFrom && message.level >= *echoFrom) {
        std::cerr << message.logger << " [" << message.level << "] " << message.text << '\n';
    }
}

}  // namespace navu::cli
