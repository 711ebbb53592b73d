#include "util/StringConversions.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <typeinfo>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

namespace navu::util {

namespace {

const char* const kTrueWords[] = {"true", "yes", "ja", "ok", "1"};
const char* const kFalseWords[] = {"false", "no", "nein", "0"};

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

std::optional<bool> readBoolean(const std::string& text) {
    const std::string lower = toLower(text);
    for (const char* word : kTrueWords) {
        if (lower == word) {
            return true;
        }
    }
    for (const char* word : kFalseWords) {
        if (lower == word) {
            return false;
        }
    }
    return std::nullopt;
}

// The magnitude and sign of a text made of an optional sign and at least one
// decimal digit, nothing else; none when the magnitude exceeds the limit of
// its sign. A sign alone is no number, and no number ever wraps.
struct SignedMagnitude {
    bool negative;
    std::uint64_t magnitude;
};

std::optional<SignedMagnitude> readDecimal(const std::string& text, std::uint64_t highestPositive,
                                           std::uint64_t highestNegative) {
    std::size_t position = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        position = 1;
    }
    if (position == text.size()) {
        return std::nullopt;
    }
    const std::uint64_t limit = negative ? highestNegative : highestPositive;
    std::uint64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        if (!isDigit(text[position])) {
            return std::nullopt;
        }
        // Both limits lie below 2^32, so this product never overflows.
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[position] - '0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return SignedMagnitude{negative, magnitude};
}

std::optional<int> readInteger(const std::string& text) {
    const std::optional<SignedMagnitude> number =
        readDecimal(text, static_cast<std::uint64_t>(INT_MAX), static_cast<std::uint64_t>(INT_MAX) + 1);
    if (!number) {
        return std::nullopt;
    }
    if (!number->negative) {
        return static_cast<int>(number->magnitude);
    }
    // Negating in the wider type keeps INT_MIN representable.
    return static_cast<int>(-static_cast<std::int64_t>(number->magnitude));
}

std::optional<unsigned int> readSize(const std::string& text) {
    // The negative limit 0 lets "-0" through as 0, as toInteger reads it.
    const std::optional<SignedMagnitude> number = readDecimal(text, UINT_MAX, 0);
    if (!number) {
        return std::nullopt;
    }
    return static_cast<unsigned int>(number->magnitude);
}

template <typename Target>
[[noreturn]] void throwConversionError() {
    throw boost::bad_lexical_cast(typeid(std::string), typeid(Target));
}

template <typename Number>
std::string decimalText(Number value) {
    // to_chars writes plain decimal digits whatever the global locale is.
    char digits[16];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace

std::string toLower(const std::string& text) {
    std::string lower(text);
#if defined(__GLIBC__)
    // The table std::tolower reads for every byte, that of the thread's
    // locale, fetched once per text.
    const std::int32_t* const lowered = *__ctype_tolower_loc();
    for (char& character : lower) {
        character = static_cast<char>(lowered[static_cast<unsigned char>(character)]);
    }
#else
    for (char& character : lower) {
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
#endif
    return lower;
}

int compareIgnoreCase(const std::string& first, const std::string& second) {
    return toLower(first).compare(toLower(second));
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> splitFields(const std::string& text, const std::string& separators) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find_first_of(separators, start);
        if (found == std::string::npos) {
            fields.emplace_back(text, start);
            return fields;
        }
        fields.emplace_back(text, start, found - start);
        start = found + 1;
    }
}

std::string toString(int value) {
    return decimalText(value);
}

std::string toString(unsigned int value) {
    return decimalText(value);
}

bool toBoolean(const std::string& text) {
    const std::optional<bool> value = readBoolean(text);
    if (!value) {
        throwConversionError<bool>();
    }
    return *value;
}

int toInteger(const std::string& text) {
    const std::optional<int> value = readInteger(text);
    if (!value) {
        throwConversionError<int>();
    }
    return *value;
}

unsigned int toSize(const std::string& text) {
    const std::optional<unsigned int> value = readSize(text);
    if (!value) {
        throwConversionError<unsigned int>();
    }
    return *value;
}

// The forms with a default read without throwing: an unreadable value is a
// routine answer of a lookup, not an error worth an exception.
bool toBoolean(const std::string& text, bool defaultValue) {
    return readBoolean(text).value_or(defaultValue);
}

int toInteger(const std::string& text, int defaultValue) {
    return readInteger(text).value_or(defaultValue);
}

unsigned int toSize(const std::string& text, unsigned int defaultValue) {
    return readSize(text).value_or(defaultValue);
}

}  // namespace navu::util
