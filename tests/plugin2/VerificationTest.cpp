// A host that names a list of trusted digests gets only the plugins listed
// there with their SHA-256: an unlisted, a changed or a crafted file is
// refused and named before the loader sees it, and so is every file while
// the list has a line of another form. The lists are made by sha256sum.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/ISelectListService.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "toolkit/NavuSettings.h"

namespace {

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;
using navutest::LogCapture;
using navutest::PluginTree;

const char* const kRefused = "SharedLib  Die Bibliothek besteht die Pruefung nicht und wird nicht geladen: ";

// Binary mode, since text mode on Windows would change line ends and a DLL would not come back
// byte for byte. A file that cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The digest sha256sum gave the built test plugin `fileStem`.
std::string builtDigest(const std::string& fileStem) {
    std::istringstream list(fileText(NAVU_TEST_PLUGIN_DIGESTS));
    for (std::string line; std::getline(list, line);) {
        // A sha256sum line has 64 hex digits, two characters and the name from index 66. The size
        // check keeps substr from running past the end, and the whole name must match:
        // checkGoodNewer.dll is not taken for checkGood.
        if (line.size() > 66 && line.substr(66) == fileStem + ".dll") {
            return line.substr(0, 64);
        }
    }
    // Fails the test without leaving it: gtest's fatal checks cannot be used in a function that
    // returns a value.
    ADD_FAILURE() << "no digest of " << fileStem;
    return std::string();
}

std::vector<std::string> entriesFor(const std::string& key) {
    const std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>(key));
    // A missing service gets an entry of its own, so it cannot be mistaken for a service with no
    // entries.
    return service ? service->getEntries("list") : std::vector<std::string>{"<no service>"};
}

// A plugin tree whose list names checkGood as "checkEst.dll" and whose
// settings turn verification on.
struct VerifiedTree {
    // Must stay first: the next two members are initialised from it.
    PluginTree tree;
    std::string listPath = tree.path("plugins.sha256");
    std::string plugin = tree.addPlugin("checkGood", "plugins2/checkEst.dll");

    explicit VerifiedTree(const std::string& extraLines = std::string()) {
        // The digest is that of the built checkGood, but the list names the file as it is called
        // in the tree, without its folder.
        tree.addFile("plugins.sha256", builtDigest("checkGood") + "  checkEst.dll\n" + extraLines);
        navu::tools::NavuSettings().setBasisPluginDigestList(listPath);
        navutest::useHomeDir(tree.root());
    }
};

TEST(Verification, ListedPluginServes) {
    VerifiedTree verified;
    const LogCapture log(NAVU_LOG_WARNING, "navu.tools");

    EXPECT_EQ(entriesFor("ESt_1"), (std::vector<std::string>{"checkGood", "list"}));
    EXPECT_EQ(log.texts(), std::vector<std::string>());
}

struct Refusal {
    const char* name;
    // Sets the tree up; returns the path of the file refused.
    std::string (*arrange)(VerifiedTree&);
    // What the level-4 message says after the path.
    std::string (*reason)(const VerifiedTree&);
};

// Found by gtest through the argument's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* stream) {
    *stream << refusal.name;
}

const Refusal kRefusals[] = {
    {"Unlisted",
     [](VerifiedTree& verified) { return verified.tree.addPlugin("checkGoodNewer", "plugins2/checkUst.dll"); },
     [](const VerifiedTree& verified) {
         // An intact plugin, but the list has only checkEst.dll.
         return "Die Datei checkUst.dll steht nicht in der Liste vertrauenswuerdiger Pruefsummen " + verified.listPath;
     }},
    {"ChangedByOneByte",
     [](VerifiedTree& verified) {
         std::string bytes = fileText(verified.plugin);
         // Flips the lowest bit of the last byte, 0x00 to 0x01 for example: name and length stay,
         // only the digest differs. The message is compared only up to its opening bracket.
         bytes.back() = static_cast<char>(bytes.back() ^ 1);
         return verified.tree.addFile("plugins2/checkEst.dll", bytes);
     },
     [](const VerifiedTree&) { return std::string("Die SHA-256-Pruefsumme der Datei checkEst.dll ("); }},
    {"ListWithMalformedLine",
     [](VerifiedTree& verified) {
         verified.tree.addFile("plugins.sha256", builtDigest("checkGood") + "  checkEst.dll\n" +
                                                     builtDigest("checkGood") + " checkUst.dll\n");
         return verified.plugin;
     },
     [](const VerifiedTree& verified) {
         return "Die Liste vertrauenswuerdiger Pruefsummen " + verified.listPath +
                " hat in Zeile 2 keine Zeile im Format von sha256sum: \"" + builtDigest("checkGood") +
                " checkUst.dll\"";
     }},
    {"ListMissing",
     [](VerifiedTree& verified) {
         // Replaces the path the constructor set; a list that cannot be opened has the plugin
         // refused rather than the check turned off.
         navu::tools::NavuSettings().setBasisPluginDigestList(verified.listPath + ".missing");
         return verified.plugin;
     },
     [](const VerifiedTree& verified) {
         return "Die Liste vertrauenswuerdiger Pruefsummen " + verified.listPath +
                ".missing kann nicht geoeffnet werden";
     }},
};

class VerificationRefusal : public ::testing::TestWithParam<Refusal> {};

INSTANTIATE_TEST_SUITE_P(Cases, VerificationRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_P(VerificationRefusal, IsRefusedAndNamedAtLevelFour) {
    VerifiedTree verified;
    // Comes after the constructor, whose valid tree it spoils, and before the registration that is
    // to meet the change.
    const std::string refused = GetParam().arrange(verified);
    const LogCapture log(NAVU_LOG_ERROR, "navu.tools");

    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    manager.registerPlugins("");
    const std::string expected = kRefused + refused + ": " + GetParam().reason(verified);
    EXPECT_TRUE(log.contains(expected)) << expected << "\n" << ::testing::PrintToString(log.texts());
    // The message alone would not show that the file was kept from the loader.
    EXPECT_FALSE(navutest::isMapped(refused));
}

TEST(Verification, OffByDefaultAndOffAgainWithAnEmptySetting) {
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkEst.dll");
    tree.addFile("plugins.sha256", "malformed\n");
    navutest::useHomeDir(tree.root());
    // No setting yet: the malformed list lies in the tree but is not applied.
    EXPECT_EQ(entriesFor("ESt_1"), (std::vector<std::string>{"checkGood", "list"}));

    navu::tools::NavuSettings().setBasisPluginDigestList(tree.path("plugins.sha256"));
    // The plugins of the first request are still registered; reset drops them, so the next request
    // registers again under the new setting.
    PluginServiceFactory::getInstance()->getPluginManager().reset();
    EXPECT_EQ(entriesFor("ESt_1"), std::vector<std::string>{"<no service>"});

    navu::tools::NavuSettings().setBasisPluginDigestList("");
    PluginServiceFactory::getInstance()->getPluginManager().reset();
    EXPECT_EQ(entriesFor("ESt_1"), (std::vector<std::string>{"checkGood", "list"}));
}

// The example plugins as installed, with the list sha256sum made of their directory.
TEST(Verification, ExamplePluginsPassWithTheListSha256sumMakes) {
    navu::tools::NavuSettings().setBasisPluginDigestList(NAVU_EXAMPLE_PLUGIN_DIGESTS);
    navutest::useHomeDir(NAVU_EXAMPLE_HOME);
    const LogCapture log(NAVU_LOG_WARNING, "navu.tools");

    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    EXPECT_TRUE(manager.registerPlugins(""));
    // A lower bound, so further example plugins do not break the test.
    EXPECT_GE(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 4u);
    EXPECT_EQ(log.texts(), std::vector<std::string>());
}

}  // namespace
