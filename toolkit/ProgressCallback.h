#pragma once

#include <string>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// Where a long operation reports its progress and learns whether it should
// stop. This implementation only records the last report and the cancel
// request; a host derives from it to show progress or to offer cancelling.
// The slot order is part of the contract with plugins.
class NAVU_TOOLS_API ProgressCallback {
public:
    // No progress yet (0 percent, empty text), no cancel request.
    ProgressCallback();
    virtual ~ProgressCallback();

    // Reports that the operation is `percent` done (clamped to 0 to 100)
    // and what it is doing now.
    virtual void reportProgress(int percent, const std::string& text);
    // Whether the operation should stop at its next chance.
    virtual bool isCancelRequested() const;
    // Asks the running operation to stop; the request stays until reset.
    virtual void requestCancel();
    // The percentage of the last report.
    virtual int getPercent() const;
    // The text of the last report.
    virtual std::string getText() const;
    // Back to no progress and no cancel request, for a new operation.
    virtual void reset();

private:
    int percent = 0;
    std::string text;
    bool cancelRequested = false;
};

}  // namespace navu::tools
