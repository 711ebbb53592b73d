#pragma once

#include "toolkit/ChangeNotification.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// Receives settings changes once registered with NavuSettings::registerObserver.
class NAVU_TOOLS_API ChangeObserver {
public:
    // Called on the notifying thread, once per change.
    virtual void receiveChangeNotification(const ChangeNotification& notification) = 0;
    virtual ~ChangeObserver();
};

}  // namespace navu::tools
