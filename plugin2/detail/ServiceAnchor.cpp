#include "plugin2/detail/ServiceAnchor.h"

#include <vector>

#include "plugin2/RegexPluginServiceDescription.h"

namespace navu::plugin2::detail {

namespace {

// Never destroyed: the last service of a plugin may be deleted during the
// destruction of statics, after this library's own statics are gone. What is
// still listed when the process ends stays mapped until then.
std::vector<std::unique_ptr<navu::tools::SharedLib>>& librariesToUnload() {
    static auto* const libraries = new std::vector<std::unique_ptr<navu::tools::SharedLib>>();
    return *libraries;
}

}  // namespace

ServiceAnchor::~ServiceAnchor() {
    for (RegexPluginServiceDescription* description : orphanedDescriptions) {
        delete description;
    }
    if (orphanedLibrary) {
        librariesToUnload().push_back(std::move(orphanedLibrary));
    }
}

void ServiceAnchor::adopt(std::list<RegexPluginServiceDescription*> descriptions,
                          std::unique_ptr<navu::tools::SharedLib> library) {
    for (RegexPluginServiceDescription* description : descriptions) {
        description->setPlugin(nullptr);
    }
    orphanedDescriptions.splice(orphanedDescriptions.end(), descriptions);
    orphanedLibrary = std::move(library);
}

void unloadOrphanedLibraries() { librariesToUnload().clear(); }

void unloadLater(std::unique_ptr<navu::tools::SharedLib> library) {
    if (library) {
        librariesToUnload().push_back(std::move(library));
    }
}

}  // namespace navu::plugin2::detail
