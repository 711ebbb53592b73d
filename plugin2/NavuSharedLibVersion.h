#pragma once

#include "plugin2/Plugin2Export.h"

// The library's own versions as texts. `buffer` must hold the text and its
// terminating NUL: 16 bytes for the file version, 13 for the product version.
// Both return `buffer`.
extern "C" {
// Copies "2015, 12, 13, 0".
NAVU_PLUGIN2_API char* getNavuSharedLibFileversion(char* buffer);
// Copies "23, 2, 12, 0".
NAVU_PLUGIN2_API char* getNavuSharedLibProductversion(char* buffer);
}
