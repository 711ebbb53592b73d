#include "plugin2/detail/ServiceAnchor.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/detail/FunctionSymbol.h"
#include "plugin2/detail/LibraryLock.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "toolkit/RunningCode.h"
#include "toolkit/detail/FastThreadLocal.h"

namespace navu::plugin2::detail {

namespace {

using navu::tools::SharedLib;

// Never destroyed: the last service of a plugin may be deleted during the
// destruction of statics, after this library's own statics are gone. What is
// still listed when the process ends stays mapped until then. Made by the
// first operation's end, which asks whether any wait.
struct DeferredUnload {
    std::vector<std::unique_ptr<SharedLib>> libraries;
    // Whether libraries holds any, for the end of an operation that gave
    // the lock up already; written under the lock.
    std::atomic<bool> librariesWait{false};
};

DeferredUnload& deferredUnload() {
    static auto* const kUnload = new DeferredUnload();
    return *kUnload;
}

// The anchors one thread keeps after deleting services. Heap objects listed
// in allKeptAnchors, so that a library waiting to be unloaded can ask every
// thread to look at its stack.
struct KeptAnchors {
    std::vector<std::shared_ptr<ServiceAnchor>> anchors;
    // Set when one of them keeps a library mapped for the threads. Written
    // under the lock, by other threads too; read without it where an
    // operation ends that gave the lock up already.
    std::atomic<bool> lookAtStack{false};
};

std::vector<KeptAnchors*>& allKeptAnchors() {
    static auto* const kLists = new std::vector<KeptAnchors*>();
    return *kLists;
}

// Trivially destructible, so that it stays readable while the statics of the
// process are destroyed, and so that the library registers nothing for the
// end of a thread. What a thread that has ended kept is given up when the
// factory is destroyed.
// Read by every operation and every service deletion.
NAVU_FAST_THREAD_LOCAL KeptAnchors* keptByThisThread = nullptr;

void askThreadsToLookAtTheirStacks(const ServiceAnchor* anchor) {
    for (KeptAnchors* kept : allKeptAnchors()) {
        for (const std::shared_ptr<ServiceAnchor>& held : kept->anchors) {
            if (held.get() == anchor) {
                kept->lookAtStack = true;
            }
        }
    }
}

}  // namespace

ServiceAnchor::~ServiceAnchor() {
    for (RegexPluginServiceDescription* description : orphanedDescriptions) {
        delete description;
    }
    unloadLater(std::move(orphanedLibrary));
    unloadLater(std::move(mappedForThreads));
}

void ServiceAnchor::adopt(std::list<RegexPluginServiceDescription*> descriptions, std::unique_ptr<SharedLib> library) {
    for (RegexPluginServiceDescription* description : descriptions) {
        description->setPlugin(nullptr);
    }
    orphanedDescriptions.splice(orphanedDescriptions.end(), descriptions);
    orphanedLibrary = std::move(library);
    recordAlive = false;
    askThreadsToLookAtTheirStacks(this);
}

void ServiceAnchor::keepMapped(const SharedLib& library) {
    if (mappedForThreads || !library.isLoaded()) {
        return;
    }
    // The loader counts a second handle on a mapped library; it runs nothing.
    mappedForThreads = std::make_unique<SharedLib>(library.getName(), true);
    askThreadsToLookAtTheirStacks(this);
}

const SharedLib* ServiceAnchor::libraryKeptForThreads() const {
    if (mappedForThreads) {
        return mappedForThreads.get();
    }
    return orphanedLibrary && orphanedLibrary->isLoaded() ? orphanedLibrary.get() : nullptr;
}

iface::NavuServiceFactoryFunction ServiceAnchor::factoryFunction(const RegexPluginServiceDescription& description,
                                                                 const SharedLib& library) {
    if (lastDescription == &description) {
        return lastFactoryFunction;
    }
    auto function = functionSymbol<iface::NavuServiceFactoryFunction>(library, description.getServiceFactoryName());
    if (function != nullptr) {
        lastDescription = &description;
        lastFactoryFunction = function;
    }
    return function;
}

void ServiceAnchor::forgetFactoryFunctions() {
    lastDescription = nullptr;
    lastFactoryFunction = nullptr;
}

void releaseAnchor(std::shared_ptr<ServiceAnchor>& anchor) {
    if (!anchor) {
        return;
    }
    const long holdersBesidesTheRecord = anchor.use_count() - (anchor->recordAlive ? 1 : 0);
    if (holdersBesidesTheRecord == 1 && anchor->recordAlive) {
        unloadLater(std::move(anchor->mappedForThreads));
    }
    anchor.reset();
}

void keepAnchorForThisThread(std::shared_ptr<ServiceAnchor> anchor) {
    if (!anchor) {
        return;
    }
    if (keptByThisThread == nullptr) {
        auto kept = std::make_unique<KeptAnchors>();
        allKeptAnchors().push_back(kept.get());
        keptByThisThread = kept.release();
    }
    KeptAnchors& kept = *keptByThisThread;
    for (const std::shared_ptr<ServiceAnchor>& held : kept.anchors) {
        if (held == anchor) {
            releaseAnchor(anchor);
            return;
        }
    }
    if (anchor->libraryKeptForThreads() != nullptr) {
        kept.lookAtStack = true;
    }
    kept.anchors.push_back(std::move(anchor));
}

namespace {

bool isLibraryOnThisThreadsStack(const SharedLib& library) {
    // Every plugin exports this entry point, so it names the library's code.
    const void* code = library.getSymbol(iface::kGetTypesFunctionName);
    return code == nullptr || navu::tools::isModuleOnThisThreadsStack(code);
}

}  // namespace

void releaseAnchorThisThreadLeft(const ServiceAnchor* anchor, const SharedLib& library) {
    KeptAnchors* kept = keptByThisThread;
    if (kept == nullptr) {
        return;
    }
    for (auto it = kept->anchors.begin(); it != kept->anchors.end(); ++it) {
        if (it->get() == anchor) {
            if (!isLibraryOnThisThreadsStack(library)) {
                releaseAnchor(*it);
                kept->anchors.erase(it);
            }
            return;
        }
    }
}

void releaseAnchorsThisThreadLeft() {
    KeptAnchors* kept = keptByThisThread;
    if (kept == nullptr || !kept->lookAtStack) {
        return;
    }
    kept->lookAtStack = false;
    for (auto it = kept->anchors.begin(); it != kept->anchors.end();) {
        const SharedLib* library = (*it)->libraryKeptForThreads();
        if (library == nullptr) {
            ++it;
            continue;
        }
        if (isLibraryOnThisThreadsStack(*library)) {
            kept->lookAtStack = true;
            ++it;
            continue;
        }
        releaseAnchor(*it);
        it = kept->anchors.erase(it);
    }
}

void releaseAnchorsOfEveryThread() {
    for (KeptAnchors* kept : allKeptAnchors()) {
        for (std::shared_ptr<ServiceAnchor>& anchor : kept->anchors) {
            releaseAnchor(anchor);
        }
        kept->anchors.clear();
        kept->lookAtStack = false;
    }
}

bool hasLibrariesToUnload() {
    return deferredUnload().librariesWait.load(std::memory_order_relaxed);
}

bool hasAnchorsToLookAt() {
    return keptByThisThread != nullptr && keptByThisThread->lookAtStack;
}

std::vector<std::unique_ptr<SharedLib>> takeLibrariesToUnload() {
    std::vector<std::unique_ptr<SharedLib>> taken;
    DeferredUnload& unload = deferredUnload();
    taken.swap(unload.libraries);
    unload.librariesWait.store(false, std::memory_order_relaxed);
    return taken;
}

void unloadLater(std::unique_ptr<SharedLib> library) {
    if (library) {
        const LibraryLock lock;
        DeferredUnload& unload = deferredUnload();
        unload.libraries.push_back(std::move(library));
        unload.librariesWait.store(true, std::memory_order_relaxed);
    }
}

}  // namespace navu::plugin2::detail
