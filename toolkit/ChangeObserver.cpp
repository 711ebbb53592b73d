#include "toolkit/ChangeObserver.h"

namespace navu::tools {

// Out of line, so that the observer's virtual table and type information have
// a single home in navutools.
ChangeObserver::~ChangeObserver() = default;

}  // namespace navu::tools
