/*
 * Copies the core's version texts into buffers the caller owns, so no std::string crosses the C
 * interface.
 */
#include "plugin2/NavuSharedLibVersion.h"

#include <cstring>

#include "util/NavuVersion.h"

extern "C" {

char* getNavuSharedLibFileversion(char* buffer) {
    const std::string& text = navu::util::getCoreFileVersionText();
    // The added byte carries the terminating NUL: 15 characters take 16 bytes.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

char* getNavuSharedLibProductversion(char* buffer) {
    const std::string& text = navu::util::getCoreVersionText();
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}
}
