#pragma once

#include <vector>

namespace navu::cli {

// The checks of the doctor; each finding names the one that found it.
enum class DoctorCheck {
    noPlugins,
    name,
    backup,
    digest,
    permissions,
    skipped,
    timeLimit,
    crash,
    load,
    entryPoint,
    protocol,
    initialize,
    version,
    pattern,
    deadPattern,
    serviceType,
    factoryFunction,
    factoryResult,
    serviceUse,
    noServices,
    onLoadFunction,
    onUnloadFunction,
    lifecycleFunction,
    commonDataName,
    unload,
    output,
    duplicateKey,
};

// A check with the name the JSON report gives it ("factory-function").
struct DoctorCheckName {
    DoctorCheck check;
    const char* name;
};

// Every check once, in the order of the table of checks in docs/json.md.
const std::vector<DoctorCheckName>& doctorChecks();

// The name of `check` in the JSON report.
const char* checkName(DoctorCheck check);

}  // namespace navu::cli
