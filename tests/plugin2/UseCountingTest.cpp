/*
 * Takes a plugin record through use, release and unloading, and compares its answers, its log
 * messages, the mapping of the library and the plugin's own call counts. The fixture initialises
 * the record and unloads the library again, so its tests start unmapped with one on-unload call
 * already counted. From there notifyUse loads on demand, release only lowers the count, and
 * unloadLib unmaps once the count is zero. The remaining tests go to the edges: missing lifecycle
 * functions, a missing library, and services that belong to no plugin.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/RegexService.h"
#include "plugin2/detail/FunctionSymbol.h"
#include "plugin2/iface/ISelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugin2/TestablePluginV2.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"

using navu::plugin2::RegexPluginServiceDescription;
using navu::plugin2::RegexService;
using navutest::LogCapture;
using navutest::LogLine;
using navutest::PluginTree;
using navutest::TestablePluginV2;
using ::testing::ElementsAre;
using namespace navu::plugin2::iface;

namespace {

struct LifecycleCounts {
    int loads = -1;
    int unloads = -1;
};

// A lifecycle plugin initialised and then unloaded, as the manager leaves
// every plugin but the common-data one after registering it.
class UseCounting : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so both variables go before the plugin is
    // first loaded; otherwise the calls of an earlier test would be counted too.
    void SetUp() override {
        navutest::unsetEnvironment("NAVU_TEST_ONLOAD_CALLS");
        navutest::unsetEnvironment("NAVU_TEST_ONUNLOAD_CALLS");
        path = tree.addPlugin("checkLifecycle", "checkLifecycle.dll");
        record.initializeFrom(path);
        // Initialising maps the library without calling on-load, yet this unload does call
        // on-unload: the tests start from 0 loads and 1 unload.
        ASSERT_TRUE(record.unloadLib());
        ASSERT_FALSE(navutest::isMapped(path));
        ASSERT_EQ(counts().unloads, 1);
    }

    // The plugin counts its on-load and on-unload calls in the environment,
    // where the counts survive the unmapping of the library.
    static LifecycleCounts counts() {
        auto read = [](const char* name) {
            const char* value = std::getenv(name);
            return value != nullptr ? std::atoi(value) : 0;
        };
        return {read("NAVU_TEST_ONLOAD_CALLS"), read("NAVU_TEST_ONUNLOAD_CALLS")};
    }

    PluginTree tree;
    std::string path;
    TestablePluginV2 record;
};

TEST_F(UseCounting, ThreeUsesLoadOnceAndCallOnLoadOnce) {
    LogCapture log{NAVU_LOG_DEBUG};
    record.notifyUse();
    record.notifyUse();
    record.notifyUse();

    EXPECT_TRUE(record.isInUse());
    EXPECT_EQ(counts().loads, 1);
    EXPECT_EQ(counts().unloads, 1);
    // The first use logs the load and the count, the next two find the library loaded and only
    // count: 2 + 2 + 2 = 6 lines. The number in front is the level.
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{2, "PluginV2  Lade Bibliothek: " + path},
                                         LogLine{1, "Bibliothek: " + path + ", useCount = 1."},
                                         LogLine{1, "Bibliothek: " + path + "ist schon geladen."},
                                         LogLine{1, "Bibliothek: " + path + ", useCount = 2."},
                                         LogLine{1, "Bibliothek: " + path + "ist schon geladen."},
                                         LogLine{1, "Bibliothek: " + path + ", useCount = 3."}));

    log.clear();
    record.release();
    record.release();
    record.release();
    EXPECT_FALSE(record.isInUse());
    EXPECT_TRUE(record.getSharedLib()->isLoaded());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Bibliothek: " + path + ", useCount = 2.",
                                                     "Bibliothek: " + path + ", useCount = 1.",
                                                     "Bibliothek: " + path + ", useCount = 0."}));
}

TEST_F(UseCounting, UnloadIsRefusedWhileInUseAndRunsOnUnloadOncePerRealUnload) {
    record.notifyUse();
    record.notifyUse();
    {
        LogCapture log{NAVU_LOG_DEBUG};
        // Refused at a count of 2: the library stays mapped and on-unload is not called, so the
        // unload count keeps the 1 from SetUp.
        EXPECT_FALSE(record.unloadLib());
        EXPECT_THAT(log.lines(),
                    ElementsAre(LogLine{2, "PluginV2  Bibliothek " + path +
                                               " soll entladen werden, wird aber noch benutzt. Zaehlerstand: 2"}));
    }
    EXPECT_TRUE(navutest::isMapped(path));
    EXPECT_EQ(counts().unloads, 1);

    record.release();
    record.release();
    EXPECT_TRUE(record.unloadLib());
    EXPECT_FALSE(navutest::isMapped(path));
    EXPECT_EQ(counts().unloads, 2);

    // Unloading an unloaded library finds no on-unload function to call.
    {
        LogCapture log{NAVU_LOG_WARNING};
        EXPECT_TRUE(record.unloadLib());
        EXPECT_EQ(log.texts(),
                  (std::vector<std::string>{"Konnte OnUnload-Funktion in Bibliothek " + path + " nicht laden."}));
    }
    EXPECT_EQ(counts().unloads, 2);

    // The next use loads the library again and calls on-load again.
    record.notifyUse();
    EXPECT_TRUE(navutest::isMapped(path));
    EXPECT_EQ(counts().loads, 2);
    record.release();
}

TEST_F(UseCounting, ReleaseWithoutUseKeepsTheCountAtZero) {
    LogCapture log{NAVU_LOG_DEBUG};
    record.release();
    // A surplus release warns but does not take the count to -1, so the unload afterwards is still
    // granted.
    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{3, "PluginV2, Bibliothek: " + path + ": Ungueltiger Referenzzaehler: 0"},
                            LogLine{1, "Bibliothek: " + path + ", useCount = 0."}));
    EXPECT_TRUE(record.unloadLib());
}

TEST_F(UseCounting, FailedFirstLoadIsCountedButNotLoaded) {
    // Possible because SetUp has unloaded the library: Windows does not delete a DLL that is
    // mapped.
    std::filesystem::remove(path);
    LogCapture log{NAVU_LOG_DEBUG};
    record.notifyUse();

    // The log gives a count of 1, yet isInUse is false: a count alone does not put the record in
    // use.
    EXPECT_FALSE(record.isInUse());
    EXPECT_FALSE(record.getSharedLib()->isLoaded());
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[1],
              (LogLine{3, "Konnte Bibliothek: " + path + " nicht laden: " + record.getSharedLib()->getLastError()}));
    EXPECT_EQ(log.lines()[2], (LogLine{1, "Bibliothek: " + path + ", useCount = 1."}));

    log.clear();
    record.notifyUse();
    EXPECT_THAT(log.texts(),
                ElementsAre("Bibliothek: " + path + "ist schon geladen.", "Bibliothek: " + path + ", useCount = 2."));
    // The count alone decides here: unloading is refused at 2 and at 1 and granted at 0, though
    // the library was not loaded in between.
    EXPECT_FALSE(record.unloadLib());
    record.release();
    EXPECT_FALSE(record.unloadLib());
    record.release();
    log.clear();
    EXPECT_TRUE(record.unloadLib());
}

TEST(UseCountingEdges, MissingOnLoadAndOnUnloadFunctionsAreLoggedNotFatal) {
    PluginTree tree;
    const std::string path = tree.addPlugin("checkMissingLifecycle", "checkMissingLifecycle.dll");
    TestablePluginV2 record;
    record.initializeFrom(path);
    LogCapture log{NAVU_LOG_WARNING};

    // Initialising left the library mapped, so this unload looks for on-unload first; the use then
    // loads again and looks for on-load. The two warnings come in that order.
    EXPECT_TRUE(record.unloadLib());
    record.notifyUse();
    EXPECT_TRUE(record.isInUse());
    record.release();

    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{3, "Konnte OnUnload-Funktion in Bibliothek " + path + " nicht laden."},
                            LogLine{3, "Konnte Onload-Funktion in Bibliothek: " + path + " nicht laden."}));
}

TEST(UseCountingEdges, RecordWithoutLibraryCountsNothing) {
    TestablePluginV2 record;
    LogCapture log{NAVU_LOG_DEBUG};
    // Without a library a use is not counted, so the later release already finds 0; unloadLib
    // still returns true, as there is nothing to unload.
    record.notifyUse();
    EXPECT_FALSE(record.isInUse());
    EXPECT_TRUE(record.unloadLib());
    record.release();
    EXPECT_THAT(
        log.lines(),
        ElementsAre(LogLine{4, "navu::plugin2::PluginV2::notifyUse: Fuer das Plugin  ist keine Bibliothek angegeben"},
                    LogLine{4, "navu::plugin2::PluginV2::unloadLib: Fuer das Plugin  ist keine Bibliothek angegeben"},
                    LogLine{3, "PluginV2, Bibliothek: <NULL>: Ungueltiger Referenzzaehler: 0"},
                    LogLine{1, "Bibliothek: <NULL>, useCount = 0."}));
}

TEST_F(UseCounting, RegexServiceHoldsExactlyOneUse) {
    RegexPluginServiceDescription* description = record.getRegexPluginServiceDescriptions().front();
    {
        // The constructor takes the use and loads the library, the destructor gives it back; a
        // second use left behind would have the unload below refused.
        RegexService service(description);
        EXPECT_TRUE(record.isInUse());
        EXPECT_FALSE(record.unloadLib());
        EXPECT_TRUE(service.isAvailable());
        EXPECT_EQ(service.getInfos(), "");
    }
    LogCapture log{NAVU_LOG_DEBUG};
    EXPECT_TRUE(record.unloadLib());
    EXPECT_TRUE(log.textsAt(NAVU_LOG_WARNING).empty());
}

TEST_F(UseCounting, ServiceMadeInPluginConvertsToItsInterface) {
    // Maps the library before the symbol is looked up, and keeps it mapped until the service,
    // whose code lies in the plugin, is deleted.
    record.notifyUse();
    auto factory =
        navu::plugin2::detail::functionSymbol<NavuServiceFactoryFunction>(*record.getSharedLib(), "createSelectList");
    ASSERT_NE(factory, nullptr);
    // The RegexService takes a second use, so the count is 2. Deleting the service gives that one
    // back, release the other; the unload at the end succeeds only if both returned.
    IService* service = factory(nullptr, new RegexService(record.getRegexPluginServiceDescriptions().front()));
    auto* selectList = dynamic_cast<ISelectListService*>(service);
    ASSERT_NE(selectList, nullptr);
    EXPECT_EQ(selectList->getEntries("Land"), (std::vector<std::string>{"lifecycle", "Land"}));
    delete service;
    record.release();
    EXPECT_TRUE(record.unloadLib());
}

TEST(RegexServiceWithoutPlugin, TouchesNoPlugin) {
    // At debug level a use or a release would log its count, so an empty log shows that no record
    // was touched, with a null description as well as with one no record owns.
    LogCapture log{NAVU_LOG_DEBUG};
    {
        RegexService service(nullptr);
        EXPECT_TRUE(service.isAvailable());
        EXPECT_EQ(service.getInfos(), "");
    }
    RegexPluginServiceDescription orphan(NAVU_SELECTLIST_SERVICE, "f", "x", "info");
    {
        RegexService service(&orphan);
        EXPECT_EQ(service.getInfos(), "info");
    }
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
