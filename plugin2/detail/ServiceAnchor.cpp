#include "plugin2/detail/ServiceAnchor.h"

#include <vector>

#include "plugin2/RegexPluginServiceDescription.h"

namespace navu::plugin2::detail {

namespace {

std::vector<std::unique_ptr<navu::tools::SharedLib>>& librariesToUnload() {
    static std::vector<std::unique_ptr<navu::tools::SharedLib>> libraries;
    return libraries;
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
