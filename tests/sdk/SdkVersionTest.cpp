#include <gtest/gtest.h>

#include <string>

#include "plugin2/NavuSharedLibVersion.h"
#include "plugin2/sdk/SdkVersion.h"

namespace {

// The SDK a plugin is built with names the version of the core it came with.
TEST(SdkVersion, IsTheCoreVersion) {
    char productVersion[13];
    const std::string fromMacros =
        std::to_string(NAVU_PLUGIN2_SDK_VERSION_MAJOR) + ", " + std::to_string(NAVU_PLUGIN2_SDK_VERSION_MINOR) + ", " +
        std::to_string(NAVU_PLUGIN2_SDK_VERSION_PATCH) + ", " + std::to_string(NAVU_PLUGIN2_SDK_VERSION_TWEAK);
    EXPECT_EQ(getNavuSharedLibProductversion(productVersion), fromMacros);
}

}  // namespace
