// Any text through toBoolean, toInteger and toSize. A reader accepts a text
// only when the whole text is its word or number: no character is ever left
// over. An accepted number has the value of its digits; a number text within
// the range of its type is always accepted. The forms with a default answer
// the throwing form's value, or the default where it throws. Numbers written
// with toString read back to themselves.

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "tests/fuzz/FuzzProperty.h"
#include "util/StringConversions.h"

using navufuzz::require;

namespace {

// Sign and magnitude of a text that is an optional sign followed by digits
// and nothing else; saturates far above every range checked here.
struct NumberText {
    bool isNumber = false;
    bool negative = false;
    bool explicitSign = false;
    std::uint64_t magnitude = 0;
};

NumberText readNumberText(const std::string& text) {
    NumberText number;
    std::size_t position = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        number.explicitSign = true;
        number.negative = text[0] == '-';
        position = 1;
    }
    if (position == text.size()) {
        return number;
    }
    for (; position < text.size(); ++position) {
        if (text[position] < '0' || text[position] > '9') {
            return number;
        }
        if (number.magnitude < (std::uint64_t{1} << 40)) {
            number.magnitude = number.magnitude * 10 + static_cast<std::uint64_t>(text[position] - '0');
        }
    }
    number.isNumber = true;
    return number;
}

std::string asciiLower(const std::string& text) {
    std::string lower = text;
    for (char& character : lower) {
        if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return lower;
}

void checkBoolean(const std::string& text) {
    const std::string lower = asciiLower(text);
    const bool isTrueWord = lower == "true" || lower == "yes" || lower == "ja" || lower == "ok" || lower == "1";
    const bool isFalseWord = lower == "false" || lower == "no" || lower == "nein" || lower == "0";
    bool accepted = true;
    bool value = false;
    try {
        value = navu::util::toBoolean(text);
    } catch (const boost::bad_lexical_cast&) {
        accepted = false;
    }
    require(accepted == (isTrueWord || isFalseWord), "toBoolean accepts exactly the words");
    require(!accepted || value == isTrueWord, "toBoolean's value");
    require(navu::util::toBoolean(text, true) == (accepted ? value : true), "toBoolean with default true");
    require(navu::util::toBoolean(text, false) == (accepted ? value : false), "toBoolean with default false");
}

void checkInteger(const std::string& text, const NumberText& number) {
    bool accepted = true;
    int value = 0;
    try {
        value = navu::util::toInteger(text);
    } catch (const boost::bad_lexical_cast&) {
        accepted = false;
    }
    const std::uint64_t limit = number.negative ? std::uint64_t{2147483648} : std::uint64_t{2147483647};
    require(accepted == (number.isNumber && number.magnitude <= limit), "toInteger accepts exactly the int texts");
    if (accepted) {
        const std::int64_t expected = number.negative ? -static_cast<std::int64_t>(number.magnitude)
                                                      : static_cast<std::int64_t>(number.magnitude);
        require(value == expected, "toInteger's value");
    }
    require(navu::util::toInteger(text, 17) == (accepted ? value : 17), "toInteger with a default");
}

void checkSize(const std::string& text, const NumberText& number) {
    bool accepted = true;
    unsigned int value = 0;
    try {
        value = navu::util::toSize(text);
    } catch (const boost::bad_lexical_cast&) {
        accepted = false;
    }
    // A signed zero is a zero, as toInteger reads it.
    require(accepted == (number.isNumber && (!number.negative || number.magnitude == 0) &&
                         number.magnitude <= std::uint64_t{4294967295}),
            "toSize accepts exactly the unsigned int texts");
    require(!accepted || value == number.magnitude, "toSize's value");
    require(navu::util::toSize(text, 17u) == (accepted ? value : 17u), "toSize with a default");
}

void checkWrittenNumbers(const std::string& text) {
    if (text.size() < sizeof(std::uint32_t)) {
        return;
    }
    std::uint32_t bits = 0;
    for (std::size_t index = 0; index < sizeof bits; ++index) {
        bits = (bits << 8) | static_cast<unsigned char>(text[index]);
    }
    const auto asSigned = static_cast<int>(bits);
    require(navu::util::toInteger(navu::util::toString(asSigned)) == asSigned, "toString(int) reads back");
    require(navu::util::toSize(navu::util::toString(static_cast<unsigned int>(bits))) == bits,
            "toString(unsigned int) reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const NumberText number = readNumberText(text);
    checkBoolean(text);
    checkInteger(text, number);
    checkSize(text, number);
    checkWrittenNumbers(text);
    return 0;
}
