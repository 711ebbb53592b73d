#include "tools/session/ProbeProcess.h"

#include <exception>

namespace navu::cli {

// Without a probe process of its own the work runs in this process: an
// exception is caught, but a plugin that crashes, exits or hangs takes the
// tool with it, and the time limit is not enforced.
ProbeEnd runProbe(const std::function<std::vector<std::uint8_t>()>& work, std::chrono::milliseconds) {
    ProbeEnd end;
    try {
        end.report = work();
        end.kind = ProbeEnd::Kind::reported;
    } catch (const std::exception& error) {
        end.description = std::string("the probe threw: ") + error.what();
    } catch (...) {
        end.description = "the probe threw an exception that is not a std::exception";
    }
    return end;
}

}  // namespace navu::cli
