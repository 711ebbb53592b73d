#include "tools/VersionNumber.h"

#include <algorithm>
#include <cstddef>

namespace navu::tool {

namespace {

constexpr int kLargestComponent = 32767;
constexpr std::size_t kComparedComponents = 4;

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

}  // namespace

VersionNumber::VersionNumber(const std::string& text) {
    std::size_t position = 0;
    while (position < text.size()) {
        if (!isDigit(text[position])) {
            ++position;
            continue;
        }
        int value = 0;
        bool tooLarge = false;
        for (; position < text.size() && isDigit(text[position]); ++position) {
            value = value * 10 + (text[position] - '0');
            // Checked after each digit and held at 32768 from then on, so a long run of digits
            // cannot overflow the int: 32768 * 10 + 9 is 327689, which is cut back again.
            if (value > kLargestComponent) {
                tooLarge = true;
                value = kLargestComponent + 1;
            }
        }
        if (tooLarge) {
            break;
        }
        components.push_back(value);
    }
    // Settled before the padding, which would make any text look valid: "22.1" gives 22 and 1, is
    // not valid, and is stored as 22, 1, 0, 0.
    valid = components.size() >= kComparedComponents;
    components.resize(std::max(components.size(), kComparedComponents), 0);
}

int VersionNumber::compare(const VersionNumber& other) const {
    for (std::size_t index = 0; index < kComparedComponents; ++index) {
        if (components[index] != other.components[index]) {
            return components[index] < other.components[index] ? -1 : 1;
        }
    }
    return 0;
}

std::string VersionNumber::toDottedString() const {
    std::string text;
    for (std::size_t index = 0; index < kComparedComponents; ++index) {
        text += (index == 0 ? "" : ".") + std::to_string(components[index]);
    }
    return text;
}

}  // namespace navu::tool
