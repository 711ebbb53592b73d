#include "tools/LibraryResidence.h"

namespace navu::tool {

// Asking the loader would need the Windows API, which only the toolkit uses;
// an unloaded library is taken as gone.
bool isLibraryMapped(const std::string&) {
    return false;
}

}  // namespace navu::tool
