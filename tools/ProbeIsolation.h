#pragma once

#include <functional>

#include "tools/ProbeFacts.h"

namespace navu::tool {

// Runs `probe` in a child process, so that a plugin that crashes or ends
// the process while it is loaded cannot take the tool with it, and each
// probe starts from a process that has loaded no plugin. When the child does
// not report back, the facts say why in `crash`.
ProbeFacts runIsolated(const std::function<ProbeFacts()>& probe);

}  // namespace navu::tool
