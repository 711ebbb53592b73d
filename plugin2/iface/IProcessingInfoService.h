#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/IRegexPluginService.h"

namespace navu::plugin2::iface {

// Processing properties of a procedure (service type PROCESSINGINFO_SERVICE).
class NAVU_INTERFACE IProcessingInfoService : public IRegexPluginService {
public:
    IProcessingInfoService() = default;
    IProcessingInfoService(const IProcessingInfoService&) = default;
    IProcessingInfoService& operator=(const IProcessingInfoService&) = default;
    ~IProcessingInfoService() override {}

    // The values of the property `key`; false, leaving `values` unchanged,
    // when the service does not define it.
    virtual bool getProcessingValues(const std::string& key, std::vector<std::string>& values) const = 0;
};

}  // namespace navu::plugin2::iface
