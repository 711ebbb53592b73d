#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace navu::navuutil::common {

// The bytes that delimit the lists of a data string, indexed by level: FS,
// GS, RS and US. Writer and reader share them.
inline constexpr char dataStringSeparators[] = {'\x1c', '\x1d', '\x1e', '\x1f'};

// Whether `text` holds a separator: a data string copies its values byte for
// byte, so such a value would shift every value behind it for a reader.
inline bool holdsDataStringSeparator(std::string_view text) {
    // The separators are the four byte values 0x1C to 0x1F, those whose top
    // six bits are 000111, so eight bytes are told at once: masked and
    // compared with that run, a separator leaves a zero byte. The walk of a
    // plugin tree asks this of every file name, a plugin of every pattern.
    static_assert(dataStringSeparators[0] == '\x1c' && dataStringSeparators[1] == '\x1d' &&
                  dataStringSeparators[2] == '\x1e' && dataStringSeparators[3] == '\x1f');
    constexpr std::uint64_t everyByte = 0x0101010101010101;
    const auto holdsInWord = [](const char* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        const std::uint64_t offRun = (word & (everyByte * 0xFC)) ^ (everyByte * 0x1C);
        return ((offRun - everyByte) & ~offRun & (everyByte * 0x80)) != 0;
    };
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (size < sizeof(std::uint64_t)) {
        for (std::size_t index = 0; index < size; ++index) {
            if ((static_cast<unsigned char>(data[index]) & 0xFC) == 0x1C) {
                return true;
            }
        }
        return false;
    }
    for (std::size_t offset = 0; offset + sizeof(std::uint64_t) < size; offset += sizeof(std::uint64_t)) {
        if (holdsInWord(data + offset)) {
            return true;
        }
    }
    // The last eight bytes, which may overlap the words before them.
    return holdsInWord(data + size - sizeof(std::uint64_t));
}

// `text` for a log message, each separator written as "\x1C" to "\x1F".
inline std::string withVisibleSeparators(const std::string& text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string visible;
    visible.reserve(text.size());
    for (const char character : text) {
        if (std::string_view(dataStringSeparators, sizeof dataStringSeparators).find(character) ==
            std::string_view::npos) {
            visible += character;
        } else {
            const auto byte = static_cast<unsigned char>(character);
            visible += "\\x";
            visible += hexDigits[byte >> 4];
            visible += hexDigits[byte & 0xf];
        }
    }
    return visible;
}

// The deepest level a data string has; at most this many regions are open.
inline constexpr unsigned int deepestDataStringLevel = 3;

}  // namespace navu::navuutil::common
