#include "util/NavuVersion.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace navu::util {

namespace {

// The largest std::int16_t, so the narrowing casts in parse lose nothing.
constexpr int kHighestComponent = 32767;

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

}  // namespace

NavuVersion::NavuVersion() = default;

NavuVersion::NavuVersion(const std::string& text) {
    parse(text.data(), text.data() + text.size());
}

NavuVersion::NavuVersion(const char* text) {
    if (text == nullptr) {
        // An empty range ends parse before it dereferences anything, leaving four zeros and an
        // invalid version.
        parse(nullptr, nullptr);
    } else {
        parse(text, text + std::strlen(text));
    }
}

NavuVersion::~NavuVersion() = default;

void NavuVersion::parse(const char* begin, const char* end) {
    std::size_t count = 0;
    const char* position = begin;
    for (;;) {
        while (position != end && !isDigit(*position)) {
            ++position;
        }
        if (position == end) {
            break;
        }
        int value = *position - '0';
        for (++position; position != end && isDigit(*position); ++position) {
            value = value * 10 + (*position - '0');
            if (value > kHighestComponent) {
                // A number no component can hold ends the version; the
                // numbers read before it stay.
                valid = count >= kCountedComponents;
                return;
            }
        }
        if (count < kCountedComponents) {
            counted[count] = static_cast<std::int16_t>(value);
        } else {
            beyondCounted.push_back(static_cast<std::int16_t>(value));
        }
        ++count;
    }
    valid = count >= kCountedComponents;
}

bool NavuVersion::isValid() const {
    return valid;
}

std::vector<std::int16_t> NavuVersion::getComponents() const {
    std::vector<std::int16_t> components(counted.begin(), counted.end());
    components.insert(components.end(), beyondCounted.begin(), beyondCounted.end());
    return components;
}

int NavuVersion::compare(const NavuVersion& other) const {
    for (std::size_t index = 0; index < kCountedComponents; ++index) {
        if (counted[index] != other.counted[index]) {
            return counted[index] < other.counted[index] ? -1 : 1;
        }
    }
    return 0;
}

bool NavuVersion::operator==(const NavuVersion& other) const {
    return compare(other) == 0;
}

bool NavuVersion::operator!=(const NavuVersion& other) const {
    return compare(other) != 0;
}

bool NavuVersion::operator<(const NavuVersion& other) const {
    return compare(other) < 0;
}

bool NavuVersion::operator<=(const NavuVersion& other) const {
    return compare(other) <= 0;
}

bool NavuVersion::operator>(const NavuVersion& other) const {
    return compare(other) > 0;
}

bool NavuVersion::operator>=(const NavuVersion& other) const {
    return compare(other) >= 0;
}

std::string NavuVersion::toString() const {
    bool allZero = true;
    for (const std::int16_t component : counted) {
        allZero = allZero && component == 0;
    }
    if (allZero) {
        return std::string();
    }
    // to_chars writes plain decimal digits whatever the global locale is.
    std::string text;
    text.reserve(4 * 5 + 3 * 2);
    char digits[8];
    for (std::size_t index = 0; index < kCountedComponents; ++index) {
        if (index > 0) {
            text += ", ";
        }
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, counted[index]);
        text.append(digits, result.ptr);
    }
    return text;
}

std::ostream& operator<<(std::ostream& stream, const NavuVersion& version) {
    return stream << version.toString();
}

NavuVersion* getCoreVersion() {
    return new NavuVersion(getCoreVersionText());
}

const std::string& getMinPluginVersion() {
    static const std::string kText("22.0.0.0");
    return kText;
}

const std::string& getCoreVersionText() {
    static const std::string kText("23, 2, 12, 0");
    return kText;
}

const std::string& getCoreFileVersionText() {
    static const std::string kText("2015, 12, 13, 0");
    return kText;
}

}  // namespace navu::util
