// The plugin of the candidate benchmarks: its file name names a table of
// patterns (bench/CandidateTable.h), and it announces one service per entry.
// Only the searched type's services are creatable.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bench/CandidateTable.h"
#include "plugin2/iface/ISelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

namespace {

class CandidateService final : public ISelectListService {
public:
    explicit CandidateService(IService* regexService) : regexService(regexService) {}

    bool isAvailable() const override { return true; }
    std::string getSystemCheckInfo() const override { return std::string(); }
    const IService* getRegexService() const override { return regexService.get(); }
    std::vector<std::string> getEntries(const std::string&) const override { return std::vector<std::string>(); }

private:
    std::unique_ptr<IService> regexService;
};

}  // namespace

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
    return new CandidateService(regexService);
}
