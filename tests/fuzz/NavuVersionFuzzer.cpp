// Any text as a NavuVersion. The text form of a version parses back to an
// equal version (valid, unless all four numbers are 0); the NUL-terminated
// constructor reads the same as the string one up to the first NUL; every
// component fits into 0..32767; and two versions compare consistently under
// all six operators.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzProperty.h"
#include "util/NavuVersion.h"

using navu::util::NavuVersion;
using navufuzz::require;

namespace {

bool sameVersion(const NavuVersion& first, const NavuVersion& second) {
    return first.isValid() == second.isValid() && first.getComponents() == second.getComponents();
}

void checkOne(const std::string& text) {
    const NavuVersion version(text);
    require(version.getComponents().size() >= 4, "at least four components");
    bool allZero = true;
    for (std::size_t index = 0; index < version.getComponents().size(); ++index) {
        const std::int16_t component = version.getComponents()[index];
        require(component >= 0, "no negative component");
        if (index < 4 && component != 0) {
            allZero = false;
        }
    }

    const std::string printed = version.toString();
    const NavuVersion reparsed(printed);
    require(reparsed == version, "the text form parses back to an equal version");
    require(reparsed.isValid() == !allZero, "the text form is valid unless it is empty");
    require(printed.empty() == allZero, "only 0, 0, 0, 0 prints as the empty text");

    require(sameVersion(NavuVersion(text.c_str()), NavuVersion(text.substr(0, text.find('\0')))),
            "the NUL-terminated text reads like the string up to its first NUL");
}

void checkOrder(const NavuVersion& first, const NavuVersion& second) {
    const int relations = (first < second ? 1 : 0) + (first == second ? 1 : 0) + (first > second ? 1 : 0);
    require(relations == 1, "exactly one of less, equal and greater");
    require((first != second) == !(first == second), "!= is not ==");
    require((first <= second) == (first < second || first == second), "<= is < or ==");
    require((first >= second) == (first > second || first == second), ">= is > or ==");
    require((first < second) == (second > first), "< and > mirror each other");
    require((first == second) == (second == first), "== is symmetric");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkOne(input);
    // The input cut in two at its first ';' gives two versions to compare.
    const std::size_t cut = input.find(';');
    if (cut != std::string::npos) {
        checkOrder(NavuVersion(input.substr(0, cut)), NavuVersion(input.substr(cut + 1)));
    }
    return 0;
}
