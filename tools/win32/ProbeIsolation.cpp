#include "tools/ProbeIsolation.h"

#include <exception>

namespace navu::tool {

// Without fork the probe runs in this process: an exception is caught, but a
// plugin that crashes ends the tool.
ProbeFacts runIsolated(const std::function<ProbeFacts()>& probe) {
    try {
        return probe();
    } catch (const std::exception& error) {
        ProbeFacts facts;
        facts.crash = std::string("the probe threw: ") + error.what();
        return facts;
    }
}

}  // namespace navu::tool
