#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace navu::navuutil::common {

// The bytes that delimit the lists of a data string, indexed by level: FS,
// GS, RS and US. Writer and reader share them.
inline constexpr char kDataStringSeparators[] = {'\x1c', '\x1d', '\x1e', '\x1f'};

// Whether `text` holds a separator: a data string copies its values byte for
// byte, so such a value would shift every value behind it for a reader.
inline bool holdsDataStringSeparator(std::string_view text) {
    static_assert(kDataStringSeparators[0] == '\x1c' && kDataStringSeparators[3] == '\x1f');
    for (const char character : text) {
        // The separators are the four byte values 0x1C to 0x1F.
        if ((static_cast<unsigned char>(character) & 0xFC) == 0x1C) {
            return true;
        }
    }
    return false;
}

// `text` for a log message, each separator written as "\x1C" to "\x1F".
inline std::string withVisibleSeparators(const std::string& text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string visible;
    visible.reserve(text.size());
    for (const char character : text) {
        if (std::string_view(kDataStringSeparators, sizeof kDataStringSeparators).find(character) ==
            std::string_view::npos) {
            visible += character;
        } else {
            const auto byte = static_cast<unsigned char>(character);
            visible += "\\x";
            visible += kHexDigits[byte >> 4];
            visible += kHexDigits[byte & 0xf];
        }
    }
    return visible;
}

// The deepest level a data string has; at most this many regions are open.
inline constexpr unsigned int kDeepestDataStringLevel = 3;

}  // namespace navu::navuutil::common
