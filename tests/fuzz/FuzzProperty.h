#pragma once

// What the fuzz targets share: a broken property ends the run with a crash,
// which libFuzzer reports with the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace navufuzz {

inline void require(bool property, const char* what) {
    if (!property) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The data string separators FS, GS, RS and US.
inline bool isSeparator(char byte) {
    return byte >= '\x1c' && byte <= '\x1f';
}

inline bool holdsSeparator(const std::string& text) {
    for (char byte : text) {
        if (isSeparator(byte)) {
            return true;
        }
    }
    return false;
}

}  // namespace navufuzz
