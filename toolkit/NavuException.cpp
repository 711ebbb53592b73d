#include "toolkit/NavuException.h"

namespace navu::exception {

NavuException::NavuException(navu_fehlercode code, const std::string& message) : code(code), message(message) {}

// Out of line, so that the type information of the exception has a single
// home in navutools and a catch in another module matches it.
NavuException::~NavuException() = default;

const char* NavuException::what() const noexcept {
    return message.c_str();
}

navu_fehlercode NavuException::getCode() const noexcept {
    return code;
}

const std::string& NavuException::getMessage() const noexcept {
    return message;
}

}  // namespace navu::exception
