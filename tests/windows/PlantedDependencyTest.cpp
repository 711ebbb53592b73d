// A DLL named like a plugin's own dependency, planted where the host happens
// to stand (its current directory) or on PATH, is not loaded: the plugin is
// refused naming the module it lacks. The old altered search took both; the
// dependency beside the plugin loads (PluginFolderTest). The host's program
// lies elsewhere, since its own folder is searched legitimately.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/ISelectListService.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"

namespace {

using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;

std::string currentDirectory() {
    char buffer[MAX_PATH];
    const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, length);
}

std::string programFolder() {
    char buffer[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    const std::string program(buffer, length);
    return program.substr(0, program.find_last_of("\\/"));
}

// Where a stranger's helper.dll lies for as long as the object lives.
enum class Planted { inCurrentDirectory, onPath };

class PlantedHelper {
public:
    explicit PlantedHelper(Planted where) : where(where), previousDirectory(currentDirectory()) {
        folder.addPlugin("helper", "helper.dll");
        if (where == Planted::inCurrentDirectory) {
            ::SetCurrentDirectoryA(folder.root().c_str());
        } else {
            char path[32767];
            const DWORD length = ::GetEnvironmentVariableA("PATH", path, sizeof path);
            previousPath.assign(path, length);
            ::SetEnvironmentVariableA("PATH", (folder.root() + ";" + previousPath).c_str());
        }
    }
    ~PlantedHelper() {
        ::SetCurrentDirectoryA(previousDirectory.c_str());
        if (where == Planted::onPath) {
            ::SetEnvironmentVariableA("PATH", previousPath.c_str());
        }
    }
    PlantedHelper(const PlantedHelper&) = delete;
    PlantedHelper& operator=(const PlantedHelper&) = delete;

private:
    Planted where;
    navutest::PluginTree folder;
    std::string previousDirectory;
    std::string previousPath;
};

class PlantedDependency : public ::testing::TestWithParam<Planted> {};

INSTANTIATE_TEST_SUITE_P(Where, PlantedDependency, ::testing::Values(Planted::inCurrentDirectory, Planted::onPath),
                         [](const ::testing::TestParamInfo<Planted>& info) {
                             return info.param == Planted::inCurrentDirectory ? "InTheCurrentDirectory" : "OnPath";
                         });

TEST_P(PlantedDependency, IsNotLoadedAndThePluginIsRefusedNamingIt) {
    navutest::PluginTree tree;
    const std::string plugin = tree.addPlugin("checkNeedsHelper", "plugins2/vendor/checkNeedsHelper.dll");
    const PlantedHelper planted(GetParam());
    ASSERT_NE(currentDirectory(), programFolder());
    navutest::useHomeDir(tree.root());
    const navutest::LogCapture log(NAVU_LOG_WARNING);

    const std::unique_ptr<ISelectListService> service(
        PluginServiceFactory::createService<ISelectListService>("Helper_1"));
    EXPECT_EQ(service, nullptr);
    const std::string loaderText = navutest::windowsErrorText(ERROR_MOD_NOT_FOUND, plugin);
    EXPECT_TRUE(log.contains("Die Bibliothek \"" + plugin + "\" konnte nicht geladen werden: " + plugin + ": " +
                             loaderText + " (fehlendes Modul: helper.dll)"))
        << ::testing::PrintToString(log.texts());
    EXPECT_EQ(::GetModuleHandleA("helper.dll"), nullptr);

    // The altered search takes the planted DLL: what the restricted one keeps out.
    HMODULE altered = ::LoadLibraryExA(plugin.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    EXPECT_NE(altered, nullptr);
    EXPECT_NE(::GetModuleHandleA("helper.dll"), nullptr);
    if (altered != nullptr) {
        ::FreeLibrary(altered);
    }
}

}  // namespace
