#pragma once

#include "plugin2/iface/ILogger.h"
#include "plugin2/iface/navu_log_level_t.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// A scoped function-entry trace: logEntry writes an entry line, and the
// destructor a leave line, both at the given level and only when the logger
// has it enabled. Without logEntry nothing is written.
class NAVU_TOOLS_API FunctionLogger {
public:
    FunctionLogger(navu::plugin2::iface::ILogger* logger, navu_log_level_t level);
    ~FunctionLogger();

    // `functionName` must outlive this object (a literal, as a rule).
    void logEntry(const char* functionName);

    FunctionLogger(const FunctionLogger&) = delete;
    FunctionLogger& operator=(const FunctionLogger&) = delete;

private:
    navu::plugin2::iface::ILogger* logger;
    navu_log_level_t level;
    const char* functionName = nullptr;
};

}  // namespace navu::tools
