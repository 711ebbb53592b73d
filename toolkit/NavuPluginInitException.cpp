#include "toolkit/NavuPluginInitException.h"

namespace navu::exception {

NavuPluginInitException::NavuPluginInitException(navu_fehlercode code, const std::string& message)
    : NavuException(code, message) {}

// Out of line, so that the type information has a single home in navutools.
NavuPluginInitException::~NavuPluginInitException() = default;

}  // namespace navu::exception
