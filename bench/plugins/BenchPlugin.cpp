// The plugin the benchmarks load, built once per shape and copied under many
// file names. Its competence patterns come from its own file name, so every
// copy announces services of its own: "checksvc0042.dll" serves the keys
// matching "checksvc0042_.*". Compile definitions: BENCH_SELECTLIST_SERVICES
// select-list services (the first one creatable) and BENCH_OTHER_SERVICES
// services of four other types, never created.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bench/plugins/EmptySelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"

#ifndef BENCH_SELECTLIST_SERVICES
#error BENCH_SELECTLIST_SERVICES must be defined
#endif
#ifndef BENCH_OTHER_SERVICES
#error BENCH_OTHER_SERVICES must be defined
#endif

using namespace navu::plugin2::iface;

namespace {

const PluginServiceType kOtherServiceTypes[] = {NAVU_DOSNARDATAPROCESSING_SERVICE, NAVU_FINANZAMTSDATEN_SERVICE,
                                                PROCESSINGINFO_SERVICE, FEHLERTEXT_SERVICE};

// One keyed entry, "Formular" with the value "ESt".
const char kSystemCheckInfo[] = "\x1c\x1d"
                                "Formular"
                                "\x1d"
                                "ESt"
                                "\x1d\x1c";

std::string withoutExtension(const std::string& fileName) {
    return fileName.substr(0, fileName.rfind('.'));
}

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    const std::string stem = withoutExtension(plugin->getName());
    plugin->setVersion("23.0.0.0", "2023.1.1.0", "23.0.0.0");
    for (int index = 0; index < BENCH_SELECTLIST_SERVICES; ++index) {
        const std::string pattern = index == 0 ? stem + "_.*" : stem + "_" + std::to_string(index) + "_.*";
        plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", pattern,
                                                 kSystemCheckInfo);
    }
    for (int index = 0; index < BENCH_OTHER_SERVICES; ++index) {
        plugin->addRegexPluginServiceDescription(kOtherServiceTypes[index % 4], "createOther", stem + "_.*",
                                                 kSystemCheckInfo);
    }
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new navubench::EmptySelectListService(regexService);
}
