#pragma once

#include "toolkit/NavuException.h"

namespace navu::exception {

// Thrown when a plugin library cannot be initialised or fails its version check.
class NAVU_TOOLS_API NavuPluginInitException : public NavuException {
public:
    NavuPluginInitException(navu_fehlercode code, const std::string& message);
    ~NavuPluginInitException() override;
};

}  // namespace navu::exception
