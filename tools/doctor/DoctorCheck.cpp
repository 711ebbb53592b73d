#include "tools/doctor/DoctorCheck.h"

namespace navu::cli {

const std::vector<DoctorCheckName>& doctorChecks() {
    static const std::vector<DoctorCheckName> kChecks = {
        {DoctorCheck::noPlugins, "no-plugins"},
        {DoctorCheck::name, "name"},
        {DoctorCheck::backup, "backup"},
        {DoctorCheck::digest, "digest"},
        {DoctorCheck::permissions, "permissions"},
        {DoctorCheck::skipped, "skipped"},
        {DoctorCheck::timeLimit, "time-limit"},
        {DoctorCheck::crash, "crash"},
        {DoctorCheck::load, "load"},
        {DoctorCheck::entryPoint, "entry-point"},
        {DoctorCheck::protocol, "protocol"},
        {DoctorCheck::initialize, "initialize"},
        {DoctorCheck::version, "version"},
        {DoctorCheck::pattern, "pattern"},
        {DoctorCheck::deadPattern, "dead-pattern"},
        {DoctorCheck::serviceType, "service-type"},
        {DoctorCheck::factoryFunction, "factory-function"},
        {DoctorCheck::factoryResult, "factory-result"},
        {DoctorCheck::serviceUse, "service-use"},
        {DoctorCheck::noServices, "no-services"},
        {DoctorCheck::onLoadFunction, "on-load-function"},
        {DoctorCheck::onUnloadFunction, "on-unload-function"},
        {DoctorCheck::lifecycleFunction, "lifecycle-function"},
        {DoctorCheck::commonDataName, "common-data-name"},
        {DoctorCheck::unload, "unload"},
        {DoctorCheck::output, "output"},
        {DoctorCheck::duplicateKey, "duplicate-key"},
    };
    return kChecks;
}

const char* checkName(DoctorCheck check) {
    for (const DoctorCheckName& entry : doctorChecks()) {
        if (entry.check == check) {
            return entry.name;
        }
    }
    return "";
}

}  // namespace navu::cli
