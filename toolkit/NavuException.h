#pragma once

#include <exception>
#include <string>

#include "toolkit/ToolsExport.h"
#include "toolkit/navu_fehlercode.h"

namespace navu::exception {

// The product's exception: an error code and a message; what() is the message.
class NAVU_TOOLS_API NavuException : public std::exception {
public:
    NavuException(navu_fehlercode code, const std::string& message);
    ~NavuException() override;

    const char* what() const noexcept override;
    navu_fehlercode getCode() const noexcept;
    const std::string& getMessage() const noexcept;

private:
    navu_fehlercode code;
    std::string message;
};

}  // namespace navu::exception
