#include <io.h>

#include <cstdio>

#include "tools/text/ProgressLine.h"

namespace navu::cli {

bool standardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

}  // namespace navu::cli
