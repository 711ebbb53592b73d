// The plugin of the candidate benchmarks: its file name names a table of
// patterns (bench/CandidateTable.h), and it announces one service per entry.
// Only the searched type's services are creatable.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bench/CandidateTable.h"
#include "bench/plugins/EmptySelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    const std::optional<navubench::CandidateTable> table = navubench::CandidateTable::fromFileName(plugin->getName());
    if (!table) {
        return false;
    }
    plugin->setVersion("23.0.0.0", "2023.1.1.0", "23.0.0.0");
    for (int step = 0; step < table->entries; ++step) {
        const int entry = table->announcedEntry(step);
        plugin->addRegexPluginServiceDescription(navubench::CandidateTable::typeOf(entry, table->types),
                                                 "createCandidate", table->pattern(entry), std::string());
    }
    return true;
}

NAVU_PLUGIN_EXPORT IService* createCandidate(ILogger*, IService* regexService) {
    return new navubench::EmptySelectListService(regexService);
}
