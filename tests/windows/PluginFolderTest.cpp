// Plugins as they lie in a customer's plugin folder: with DLLs of their own
// beside them, and in folders whose names the ANSI code page cannot spell.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/ISelectListService.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"

namespace {

namespace fs = std::filesystem;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;

// Turns a missing service into the one-element list "<no service>", so a test can compare either
// outcome with one expression. The service is owned here and destroyed before the entries return,
// which is why they are handed back by value.
std::vector<std::string> selectListEntries(const std::string& key) {
    const std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>(key));
    return service ? service->getEntries("Land") : std::vector<std::string>{"<no service>"};
}

TEST(PluginWithItsOwnDll, FindsTheDllInThePluginsFolderAndServes) {
    navutest::PluginTree tree;
    tree.addPlugin("checkNeedsHelper", "plugins2/vendor/checkNeedsHelper.dll");
    tree.addPlugin("helper", "plugins2/vendor/helper.dll");
    navutest::useHomeDir(tree.root());
    // The capture has to exist before the first lookup, since loading the plugin is what could log
    // a warning.
    const navutest::LogCapture log(NAVU_LOG_WARNING);

    EXPECT_EQ(selectListEntries("Helper_1"), (std::vector<std::string>{"helper", "Land"}));
    EXPECT_EQ(log.texts(), std::vector<std::string>());
}

TEST(PluginWithItsOwnDll, WithoutTheDllIsRefusedNamingIt) {
    navutest::PluginTree tree;
    // Only the plugin is placed in the folder, so its import of helper.dll cannot be resolved.
    const std::string plugin = tree.addPlugin("checkNeedsHelper", "plugins2/vendor/checkNeedsHelper.dll");
    navutest::useHomeDir(tree.root());
    const navutest::LogCapture log(NAVU_LOG_WARNING);

    EXPECT_EQ(selectListEntries("Helper_1"), std::vector<std::string>{"<no service>"});
    // The system's error text depends on the language of Windows, so the expected part is fetched
    // at run time instead of being spelled out.
    const std::string loaderText = navutest::windowsErrorText(ERROR_MOD_NOT_FOUND, plugin);
    EXPECT_TRUE(log.contains("Die Bibliothek \"" + plugin + "\" konnte nicht geladen werden: " + plugin + ": " +
                             loaderText + " (fehlendes Modul: helper.dll)"))
        << ::testing::PrintToString(log.texts());
}

// "\u0141" is the capital L with stroke of "Łodz", which the Western code
// page 1252 lacks; best-fit mapping would turn the name into "Lodz".
TEST(PluginFolderOutsideTheCodePage, IsNamedInTheLibrarysLogAndTheWalkGoesOn) {
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "the name is chosen for code page 1252; this system uses " << ::GetACP();
    }
    navutest::PluginTree tree;
    // The folder name is joined as a wide literal and so never passes through the code page, which
    // would alter or lose its first letter.
    const fs::path unspellable = fs::path(tree.path("plugins2")) / L"\u0141odz";
    fs::create_directories(unspellable);
    fs::copy_file(navutest::builtPlugin("checkGood"), unspellable / L"checkGood.dll");
    // A second plugin in a spellable sibling folder shows whether the search continues after the
    // skipped entry.
    tree.addPlugin("checkGoodNewer", "plugins2/Zwickau/checkGoodNewer.dll");
    navutest::useHomeDir(tree.root());
    const navutest::LogCapture log(NAVU_LOG_WARNING);

    navu::plugin2::PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    EXPECT_EQ(navutest::versionNames(manager.getVersions(navu::plugin2::PluginManager::ALL_PLUGINS)),
              std::vector<std::string>{"checkGoodNewer.dll"});
    // The whole log is compared, so a second warning would fail too. The doubled backslash stands
    // for one literal backslash: the log spells the letter as six plain characters.
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{
                  "navu::plugin2::PluginManager::searchPluginsRecursively  Eintrag mit nicht darstellbarem "
                  "Namen wird uebersprungen: " +
                  tree.path("plugins2") + ": \\u0141odz"});
}

}  // namespace
