/*
 * Copies a key's text inline or to the heap; the length alone decides which, also on destruction.
 */
#include "plugin2/detail/ServiceMapKey.h"

#include <cstring>

namespace navu::plugin2::detail {

ServiceMapKey::ServiceMapKey(std::string_view text) : length(text.size()) {
    char* storage = length <= kInlineCapacity ? inlineText : (heapText = new char[length]);
    // An empty view may carry a null pointer, which memcpy must not get.
    if (length > 0) {
        std::memcpy(storage, text.data(), length);
    }
}

ServiceMapKey::~ServiceMapKey() {
    if (length > kInlineCapacity) {
        delete[] heapText;
    }
}

}  // namespace navu::plugin2::detail
