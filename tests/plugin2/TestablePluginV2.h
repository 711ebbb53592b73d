#pragma once

#include <memory>
#include <string>

#include "plugin2/PluginV2.h"
#include "toolkit/SharedLib.h"

namespace navutest {

// A plugin record the tests may create and initialise themselves, as the
// plugin manager does.
class TestablePluginV2 : public navu::plugin2::PluginV2 {
public:
    TestablePluginV2() = default;
    using PluginV2::checkVersion;
    using PluginV2::initialize;

    // Initialises on a new handle for `path`; on success the record owns it.
    void initializeFrom(const std::string& path, bool loadFirst = false) {
        auto library = std::make_unique<navu::tools::SharedLib>(path, loadFirst);
        initialize(*library);
        library.release();
    }
};

}  // namespace navutest
