#pragma once

#include <list>
#include <memory>
#include <vector>

#include "plugin2/iface/PluginEntryPoints.h"
#include "toolkit/SharedLib.h"

namespace navu::plugin2 {
class RegexPluginServiceDescription;
}

namespace navu::plugin2::detail {

// Shared by a plugin record, every regex service built on it, and every
// thread that may still run the plugin's code after deleting such a service.
// When the record is destroyed while the anchor is held elsewhere, its
// descriptions and its library handle move here, so that those services can
// still be used and deleted; when the record unloads its library while only
// threads hold the anchor, the anchor keeps the library mapped. The last
// holder hands what the anchor keeps to the deferred unload. Used under the
// library lock only.
class ServiceAnchor {
public:
    ServiceAnchor() = default;
    ~ServiceAnchor();
    ServiceAnchor(const ServiceAnchor&) = delete;
    ServiceAnchor& operator=(const ServiceAnchor&) = delete;

    // Takes over what a destroyed record leaves behind.
    void adopt(std::list<RegexPluginServiceDescription*> descriptions, std::unique_ptr<navu::tools::SharedLib> library);
    // Keeps the loaded `library` mapped after its handle unloads it, with a
    // second reference of the loader, until no thread holds the anchor.
    void keepMapped(const navu::tools::SharedLib& library);

    // What the anchor keeps mapped only for the threads that hold it: the
    // library of a destroyed record or one its record unloaded. Null when
    // it keeps nothing mapped.
    const navu::tools::SharedLib* libraryKeptForThreads() const;

    // The factory function of `description` in its record's loaded
    // `library`, looked up there once for as long as the record keeps the
    // library loaded (the record forgets it before unloading the library);
    // null when the library does not export it.
    iface::NavuServiceFactoryFunction factoryFunction(const RegexPluginServiceDescription& description,
                                                      const navu::tools::SharedLib& library);
    void forgetFactoryFunctions();

private:
    friend void releaseAnchor(std::shared_ptr<ServiceAnchor>& anchor);

    // The last function factoryFunction found, which a warm request finds
    // again without the library's symbol lookup.
    const RegexPluginServiceDescription* lastDescription = nullptr;
    iface::NavuServiceFactoryFunction lastFactoryFunction = nullptr;

    std::list<RegexPluginServiceDescription*> orphanedDescriptions;  // owned
    std::unique_ptr<navu::tools::SharedLib> orphanedLibrary;
    std::unique_ptr<navu::tools::SharedLib> mappedForThreads;
    bool recordAlive = true;
};

// Gives up one hold on `anchor` and leaves it null; where only the record
// holds it afterwards, the library it kept mapped goes to the deferred
// unload.
void releaseAnchor(std::shared_ptr<ServiceAnchor>& anchor);

// Called where a regex service is deleted: the deleting thread may go on
// running code of the plugin's library (the rest of the service's
// destructor), so it keeps the anchor until it is seen outside that code.
void keepAnchorForThisThread(std::shared_ptr<ServiceAnchor> anchor);

// Gives up the anchors this thread kept whose libraries wait to be unloaded
// and whose code is no longer on its stack. Cheap when nothing waits.
void releaseAnchorsThisThreadLeft();

// Gives up this thread's hold on `anchor`, whose record is about to unload
// `library`, unless the library's code is on the thread's stack.
void releaseAnchorThisThreadLeft(const ServiceAnchor* anchor, const navu::tools::SharedLib& library);

// Gives up what every thread kept, also threads that have ended: for the
// destruction of the factory, when no thread runs plugin code any more.
void releaseAnchorsOfEveryThread();

// Whether the deferred unload holds libraries.
bool hasLibrariesToUnload();
// Whether this thread keeps anchors whose libraries wait to be unloaded.
bool hasAnchorsToLookAt();
// Both may be asked without the lock, by the end of an operation that gave
// it up already: they may then miss what another thread hands over at that
// moment, which is left to the next operation as if it came a moment later.

// Takes the libraries handed to the deferred unload, for the end of an
// outermost operation to unload without the library lock.
std::vector<std::unique_ptr<navu::tools::SharedLib>> takeLibrariesToUnload();

// Leaves `library` loaded until the end of the outermost operation: for a
// library whose code may still run after the current call has returned, such
// as the destructor of an exception of a type of its own on its way out, and
// for the library of a record deleted under the library lock. Takes the
// library lock itself.
void unloadLater(std::unique_ptr<navu::tools::SharedLib> library);

}  // namespace navu::plugin2::detail
