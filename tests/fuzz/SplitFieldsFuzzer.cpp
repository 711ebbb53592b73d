// Any text split by splitFields at any set of separator characters. There is
// one field more than the text holds separator characters, no field holds
// one, and the fields joined with the separators met, in order, give the
// text back. The first input byte says how many of the next bytes (0 to 3)
// are the separator set; the rest is the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzProperty.h"
#include "util/StringConversions.h"

using navufuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t separatorCount = std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 4, size - 1);
    const std::string separators = input.substr(1, separatorCount);
    const std::string text = input.substr(1 + separatorCount);

    const std::vector<std::string> fields = navu::util::splitFields(text, separators);

    std::string met;
    for (char character : text) {
        if (separators.find(character) != std::string::npos) {
            met += character;
        }
    }
    require(fields.size() == met.size() + 1, "one field more than separators");
    std::string joined;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        require(fields[index].find_first_of(separators) == std::string::npos, "no field holds a separator");
        if (index > 0) {
            joined += met[index - 1];
        }
        joined += fields[index];
    }
    require(joined == text, "the fields joined with their separators give the text");
    return 0;
}
