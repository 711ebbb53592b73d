// The members of SharedLib that do not touch the platform's loader; load,
// unload and getSymbol live with the platform code.
#include "toolkit/SharedLib.h"

namespace navu::tools {

SharedLib::SharedLib(const std::string& path, bool loadNow) : path(path) {
    if (loadNow) {
        load();
    }
}

const std::string& SharedLib::getLastError() const {
    return lastError;
}

SharedLib::~SharedLib() {
    // A failed unload leaves nothing to recover here; its reason dies with the handle.
    unload();
}

bool SharedLib::isLoaded() const {
    return handle != nullptr;
}

const std::string& SharedLib::getName() const {
    return path;
}

}  // namespace navu::tools
