#pragma once

// How the hook plugin reaches back into the test that loaded it: the test
// puts the address of a function of its own into NAVU_TEST_HOST_HOOK, and
// the plugin calls it with the name of the place it is at. The environment
// is shared by the program and every library it loads.

#include <cstdint>
#include <cstdlib>
#include <string>

namespace hosthook {

using Hook = void (*)(const char* site);

inline const char* const kVariable = "NAVU_TEST_HOST_HOOK";

inline void call(const char* site) {
    const char* text = std::getenv(kVariable);
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    const auto address = static_cast<std::uintptr_t>(std::strtoull(text, nullptr, 16));
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the host passes its hook as a number.
    reinterpret_cast<Hook>(address)(site);
}

inline std::string addressOf(Hook hook) {
    char text[2 * sizeof(std::uintptr_t) + 1];
    static const char kDigits[] = "0123456789abcdef";
    auto value = reinterpret_cast<std::uintptr_t>(hook);
    for (int index = static_cast<int>(sizeof text) - 2; index >= 0; --index) {
        text[index] = kDigits[value & 0xF];
        value >>= 4;
    }
    text[sizeof text - 1] = '\0';
    return text;
}

}  // namespace hosthook
