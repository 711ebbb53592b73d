#pragma once

#include <string>

namespace navubench {

// The services recorded in the process's one service factory, which several
// benchmarks share: each says which plugin directory it needs registered, and
// the factory's own manager is switched only when another one is.
class FactoryServices {
public:
    // Points the factory's manager at `directory` and registers it whole,
    // unless that directory is registered already.
    static void record(const std::string& directory);
    // Leaves the factory with no service recorded, so that a benchmark that
    // observes another manager through the factory meets an empty map.
    static void recordNothing();
};

}  // namespace navubench
