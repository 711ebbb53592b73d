#include "tools/probe/ToolProcess.h"

namespace navu::cli {

// The probes run in a job that ends with them and with the tool, and the
// tool's pipes never take the place of a standard handle.
void prepareToolProcess() {}

}  // namespace navu::cli
