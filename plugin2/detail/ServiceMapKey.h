#pragma once

#include <cstddef>
#include <string_view>

namespace navu::plugin2::detail {

// A key of the service factory's map (serviceMapKey), ordered as its text.
// A key of up to kInlineCapacity characters, as nearly all are, is held in
// the key itself, so that recording or forgetting a description takes or
// gives back one block of the heap: the map's node.
class ServiceMapKey {
public:
    static constexpr std::size_t kInlineCapacity = 56;

    explicit ServiceMapKey(std::string_view text);
    ~ServiceMapKey();
    ServiceMapKey(const ServiceMapKey&) = delete;
    ServiceMapKey& operator=(const ServiceMapKey&) = delete;

    std::string_view text() const { return {characters(), length}; }

    friend bool operator<(const ServiceMapKey& left, const ServiceMapKey& right) { return left.text() < right.text(); }
    friend bool operator<(const ServiceMapKey& left, std::string_view right) { return left.text() < right; }
    friend bool operator<(std::string_view left, const ServiceMapKey& right) { return left < right.text(); }

private:
    const char* characters() const { return length <= kInlineCapacity ? inlineText : heapText; }

    std::size_t length;
    union {
        char inlineText[kInlineCapacity];
        char* heapText;  // owned, for a key longer than kInlineCapacity
    };
};

}  // namespace navu::plugin2::detail
