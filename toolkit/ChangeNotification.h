#pragma once

#include <string>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// One settings change: its kind and the key it concerns. Kind 3 is one changed
// value (key names it); kind 1 with an empty key means all settings were reloaded.
class NAVU_TOOLS_API ChangeNotification {
public:
    ChangeNotification(int changeType, const std::string& key);

    virtual int getChangeType() const;
    virtual const std::string& getKey() const;
    virtual ~ChangeNotification();

private:
    int changeType;
    std::string key;
};

}  // namespace navu::tools
