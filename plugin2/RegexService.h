#pragma once

#include <memory>
#include <string>

#include "plugin2/Plugin2Export.h"
#include "plugin2/iface/IService.h"

namespace navu::plugin2 {

class RegexPluginServiceDescription;

namespace detail {
class ServiceAnchor;
}

// The service object that stands for one service description. While it lives
// it holds one use of the description's plugin, so the plugin library stays
// loaded as long as a service built on it exists; it may also outlive the
// plugin record, and stays safe to use and to delete. Not copyable.
class NAVU_PLUGIN2_API RegexService : public iface::IService {
public:
    // Takes one use of the description's plugin; a null description or one
    // without plugin takes none. `description` is not owned. Made by the
    // service factory, under the library's lock.
    explicit RegexService(RegexPluginServiceDescription* description);
    // Gives back the use the constructor took; may run on any thread. The
    // plugin's library stays mapped until the deleting thread has left the
    // plugin's code.
    ~RegexService() override;

    // Always true.
    bool isAvailable() const override;
    // The description's system check information; empty without description.
    virtual std::string getInfos();

    RegexService(const RegexService&) = delete;
    RegexService& operator=(const RegexService&) = delete;

private:
    RegexPluginServiceDescription* description;
    std::shared_ptr<detail::ServiceAnchor> anchor;
};

}  // namespace navu::plugin2
