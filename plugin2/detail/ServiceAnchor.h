#pragma once

#include <list>
#include <memory>

#include "toolkit/SharedLib.h"

namespace navu::plugin2 {
class RegexPluginServiceDescription;
}

namespace navu::plugin2::detail {

// Shared by a plugin record and every regex service built on it. When the
// record is destroyed while services are alive, its descriptions and its
// library handle move here, so that those services can still be used and
// deleted; the last one to go hands the library to the deferred unload.
class ServiceAnchor {
public:
    ServiceAnchor() = default;
    ~ServiceAnchor();
    ServiceAnchor(const ServiceAnchor&) = delete;
    ServiceAnchor& operator=(const ServiceAnchor&) = delete;

    // Takes over what a destroyed record leaves behind.
    void adopt(std::list<RegexPluginServiceDescription*> descriptions, std::unique_ptr<navu::tools::SharedLib> library);

private:
    std::list<RegexPluginServiceDescription*> orphanedDescriptions;  // owned
    std::unique_ptr<navu::tools::SharedLib> orphanedLibrary;
};

// Unloads the libraries whose last service is gone and those handed to
// unloadLater. Called only where no plugin code can be on the call stack: the
// last service is deleted from within its plugin's own code, so its library
// must outlive that call.
void unloadOrphanedLibraries();

// Leaves `library` loaded until the next unloadOrphanedLibraries: for a
// library whose code may still run after the current call has returned, such
// as the destructor of an exception of a type of its own on its way out.
void unloadLater(std::unique_ptr<navu::tools::SharedLib> library);

}  // namespace navu::plugin2::detail
