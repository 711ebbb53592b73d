#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/IRegexPluginService.h"

namespace navu::plugin2::iface {

// Select lists of form fields (service type NAVU_SELECTLIST_SERVICE).
class NAVU_INTERFACE ISelectListService : public IRegexPluginService {
public:
    ISelectListService() = default;
    ISelectListService(const ISelectListService&) = default;
    ISelectListService& operator=(const ISelectListService&) = default;
    ~ISelectListService() override {}

    // The entries of the select list `listKey`, in display order; empty when
    // the service has no such list.
    virtual std::vector<std::string> getEntries(const std::string& listKey) const = 0;
};

}  // namespace navu::plugin2::iface
