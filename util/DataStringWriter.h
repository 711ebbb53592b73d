#pragma once

#include <cstdint>
#include <string>

namespace navu::navuutil::common {

// Builds a data string: nested lists of values delimited by FS, GS, RS and US
// for the levels 0 to 3, with no quoting or escaping. Values are copied byte
// for byte, so a value holding a separator byte breaks the structure for a
// reader. A call that throws leaves the text and the depth as they were.
class DataStringWriter {
public:
    DataStringWriter();

    // Writes one value at the current level.
    void addValue(const std::string& value);
    // Opens a region one level down. Throws std::runtime_error
    // "Falschbedienung. Zu viele Hierarchie-Ebenen." when three are open.
    void startRegion();
    // Closes the innermost region. Throws std::runtime_error
    // "Falschbedienung. Vor Ende kein Bereich gestartet." when none is open.
    void endRegion();
    // A region holding the two values `key` and `value`: the same bytes as
    // startRegion, addValue(key), addValue(value), endRegion, and nothing
    // written when the region cannot be opened.
    void addKeyValue(const std::string& key, const std::string& value);

    // The text written so far; the writer stays usable.
    std::string getDataString() const;

private:
    // Makes room for `count` more bytes so that the appends that follow cannot
    // fail half-way.
    void reserveFor(std::size_t count);

    std::string dataString;
    std::uint32_t depth;
    // The opening separator of the level-0 list is still to be written.
    bool openingPending;
};

}  // namespace navu::navuutil::common
