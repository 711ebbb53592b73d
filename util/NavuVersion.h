#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace navu::util {

// A version of four numbers read from a text such as "22.0.0.0" or
// "23, 2, 12, 0". Every run of decimal digits is one number; any other
// character only separates them. A version is valid when its text held at
// least four numbers; only the first four take part in comparing and printing.
class NavuVersion {
public:
    // Four zero components, not valid.
    NavuVersion();
    explicit NavuVersion(const std::string& text);
    // Reads the NUL-terminated `text` like the std::string form; a null
    // pointer reads as the empty text.
    explicit NavuVersion(const char* text);
    virtual ~NavuVersion();

    NavuVersion(const NavuVersion&) = default;
    NavuVersion& operator=(const NavuVersion&) = default;

    // True when the text held at least four numbers that each fit into 0..32767.
    bool isValid() const;
    // The numbers in text order, padded with zeros to at least four.
    std::vector<std::int16_t> getComponents() const;

    // Compare the first four components in order; validity plays no part.
    bool operator==(const NavuVersion& other) const;
    bool operator!=(const NavuVersion& other) const;
    bool operator<(const NavuVersion& other) const;
    bool operator<=(const NavuVersion& other) const;
    bool operator>(const NavuVersion& other) const;
    bool operator>=(const NavuVersion& other) const;

    // The first four components joined by ", ", or the empty text when all
    // four are 0.
    std::string toString() const;

private:
    static constexpr std::size_t kCountedComponents = 4;

    void parse(const char* begin, const char* end);
    // Negative, 0 or positive as this version is lower, equal or higher.
    int compare(const NavuVersion& other) const;

    bool valid = false;
    // Every version has the four numbers that count, so they are held in
    // place; a text with more numbers keeps the rest beside them.
    std::array<std::int16_t, kCountedComponents> counted{};
    std::vector<std::int16_t> beyondCounted;
};

// Writes `version.toString()`.
std::ostream& operator<<(std::ostream& stream, const NavuVersion& version);

// A new version of this library's product version "23, 2, 12, 0"; the caller
// owns it and deletes it.
NavuVersion* getCoreVersion();

// The oldest plugin product version the core accepts: "22.0.0.0".
const std::string& getMinPluginVersion();

// This library's product version text: "23, 2, 12, 0".
const std::string& getCoreVersionText();

// This library's file version text: "2015, 12, 13, 0".
const std::string& getCoreFileVersionText();

}  // namespace navu::util
