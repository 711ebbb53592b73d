#include "util/NavuVersion.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace navu::util {

namespace {

constexpr std::size_t kCountedComponents = 4;
constexpr int kHighestComponent = 32767;

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

}  // namespace

NavuVersion::NavuVersion() : components(kCountedComponents, 0) {}

NavuVersion::NavuVersion(const std::string& text) {
    parse(text.data(), text.data() + text.size());
}

NavuVersion::NavuVersion(const char* text) {
    if (text == nullptr) {
        parse(nullptr, nullptr);
    } else {
        parse(text, text + std::strlen(text));
    }
}

NavuVersion::~NavuVersion() = default;

void NavuVersion::parse(const char* begin, const char* end) {
    components.reserve(kCountedComponents);
    readComponents(begin, end);
    valid = components.size() >= kCountedComponents;
    if (components.size() < kCountedComponents) {
        components.resize(kCountedComponents, 0);
    }
}

void NavuVersion::readComponents(const char* begin, const char* end) {
    const char* position = begin;
    while (position != end) {
        if (!isDigit(*position)) {
            ++position;
            continue;
        }
        int value = 0;
        for (; position != end && isDigit(*position); ++position) {
            value = value * 10 + (*position - '0');
            if (value > kHighestComponent) {
                // A number no component can hold ends the version; the
                // numbers read before it stay.
                return;
            }
        }
        components.push_back(static_cast<std::int16_t>(value));
    }
}

bool NavuVersion::isValid() const {
    return valid;
}

const std::vector<std::int16_t>& NavuVersion::getComponents() const {
    return components;
}

int NavuVersion::compare(const NavuVersion& other) const {
    for (std::size_t index = 0; index < kCountedComponents; ++index) {
        if (components[index] != other.components[index]) {
            return components[index] < other.components[index] ? -1 : 1;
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
    for (std::size_t index = 0; index < kCountedComponents; ++index) {
        allZero = allZero && components[index] == 0;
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
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, components[index]);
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
    static const std::string text("22.0.0.0");
    return text;
}

const std::string& getCoreVersionText() {
    static const std::string text("23, 2, 12, 0");
    return text;
}

const std::string& getCoreFileVersionText() {
    static const std::string text("2015, 12, 13, 0");
    return text;
}

}  // namespace navu::util
