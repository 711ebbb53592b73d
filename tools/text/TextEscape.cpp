#include "tools/text/TextEscape.h"

namespace navu::cli {

std::string escapeControlBytes(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) {
            escaped += "\\x";
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0x0F];
        } else {
            escaped += character;
        }
    }
    return escaped;
}

}  // namespace navu::cli
