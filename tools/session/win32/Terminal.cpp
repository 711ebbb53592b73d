/*
 * Asks the C runtime about the descriptor behind stderr; a stream redirected to a file answers
 * false.
 */
#include <io.h>

#include <cstdio>

#include "tools/session/ProgressLine.h"

namespace navu::cli {

bool standardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

}  // namespace navu::cli
