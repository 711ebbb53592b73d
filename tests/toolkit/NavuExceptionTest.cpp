/*
 * Checks that an initialisation exception keeps its code and message when it is copied, thrown and
 * caught as std::exception.
 */
#include "toolkit/NavuPluginInitException.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace {

using navu::exception::NavuException;
using navu::exception::NavuPluginInitException;

TEST(NavuExceptionTest, CarriesCodeAndMessageThroughEveryBase) {
    const NavuPluginInitException original(NAVU_ERR_PLUGIN_VERSION_CHECK, "Versionspruefung fehlgeschlagen");
    try {
        // Throws a copy; catching by reference avoids slicing, so the dynamic_cast below can still
        // find NavuException.
        throw NavuPluginInitException(original);
    } catch (const std::exception& caught) {
        EXPECT_STREQ("Versionspruefung fehlgeschlagen", caught.what());
        const auto* product = dynamic_cast<const NavuException*>(&caught);
        ASSERT_NE(nullptr, product);
        EXPECT_EQ(NAVU_ERR_PLUGIN_VERSION_CHECK, product->getCode());
        EXPECT_EQ("Versionspruefung fehlgeschlagen", product->getMessage());
    }
}

}  // namespace
