#pragma once

#include <string>
#include <vector>

namespace navu::tool {

// A version text read the way the library reads it: every run of digits is
// one number (anything else only separates), each at most 32767, a larger one
// ending the reading; valid with at least four numbers. Only the first four
// numbers are compared.
class VersionNumber {
public:
    explicit VersionNumber(const std::string& text);

    bool isValid() const { return valid; }
    // Negative, 0 or positive as this version is lower, equal or higher.
    int compare(const VersionNumber& other) const;
    // The first four numbers joined by ".".
    std::string toDottedString() const;

private:
    std::vector<int> components;
    bool valid = false;
};

}  // namespace navu::tool
