#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace navu::cli {

// One message of the library's log.
struct LibraryLogMessage {
    std::string logger;
    int level = 0;
    std::string text;
};

void to_json(nlohmann::json& json, const LibraryLogMessage& message);
void from_json(const nlohmann::json& json, LibraryLogMessage& message);

// Collects the messages of the library's logger "navu.plugin2" and of the
// toolkit's logger "navu.tools" while it lives, and shows those from
// `echoFrom` up on standard error. In a probe process the messages are
// handed back to the tool, which shows them (replay), so the probe's own
// standard error holds only what the plugin wrote. On destruction the
// loggers write to their default sink again, from `echoFrom` up (nothing
// without it).
class LibraryLogCapture {
public:
    LibraryLogCapture(int lowestCaptured, std::optional<int> echoFrom);
    ~LibraryLogCapture();

    LibraryLogCapture(const LibraryLogCapture&) = delete;
    LibraryLogCapture& operator=(const LibraryLogCapture&) = delete;

    const std::vector<LibraryLogMessage>& messages() const { return captured; }
    // The number of messages so far, to mark where an operation began.
    std::size_t mark() const { return captured.size(); }
    // The messages from `mark` on.
    std::vector<LibraryLogMessage> since(std::size_t mark) const;
    // Texts of the messages from `mark` on of at least `level`.
    std::vector<std::string> textsSince(std::size_t mark, int level) const;

    // With false, keeps collecting but shows nothing: in a probe process, or
    // while the tool walks the directory through the library.
    void setEcho(bool on) { echoing = on; }
    // The lowest level shown, if any.
    std::optional<int> echoLevel() const { return echoFrom; }
    // Shows messages collected elsewhere as if they had been logged here.
    void replay(const std::vector<LibraryLogMessage>& messages) const;

private:
    void record(const std::string& logger, int level, const std::string& text);
    void echo(const LibraryLogMessage& message) const;

    std::optional<int> echoFrom;
    bool echoing = true;
    std::vector<LibraryLogMessage> captured;
};

}  // namespace navu::cli
