#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace navu::tool {

// One message of the library's log.
struct LibraryLogMessage {
    std::string logger;
    int level = 0;
    std::string text;
};

// Collects the messages of the library's logger "navu.plugin2" and of the
// toolkit's logger "navu.tools" while it lives, so the tool can tell what the
// library did; echoes those from `echoFrom` up to standard error. On
// destruction the loggers write to their default sink again, from `echoFrom`
// up (nothing without it).
class LibraryLogCapture {
public:
    LibraryLogCapture(int lowestCaptured, std::optional<int> echoFrom);
    ~LibraryLogCapture();

    LibraryLogCapture(const LibraryLogCapture&) = delete;
    LibraryLogCapture& operator=(const LibraryLogCapture&) = delete;

    const std::vector<LibraryLogMessage>& messages() const { return captured; }
    // The number of messages so far, to mark where an operation began.
    std::size_t mark() const { return captured.size(); }

private:
    void record(const std::string& logger, int level, const std::string& text);

    std::optional<int> echoFrom;
    std::vector<LibraryLogMessage> captured;
};

}  // namespace navu::tool
