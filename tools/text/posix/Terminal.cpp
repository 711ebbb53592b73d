#include <unistd.h>

#include "tools/text/ProgressLine.h"

namespace navu::cli {

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

}  // namespace navu::cli
