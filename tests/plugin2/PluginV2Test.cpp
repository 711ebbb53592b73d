/*
 * Checks how a plugin record takes in a library, compares versions and reports its own state. Most
 * of the loading tests pass a SharedLib on a plugin from the fixture's PluginTree to
 * TestablePluginV2::initialize, then look at the record, the library handle and the captured log.
 * Expected NavuPluginInitException failures go through initializeExpectingFailure, which turns the
 * exception into a code and message to compare. The version cases and two of the report tests fill
 * a record directly and need no library.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "plugin2/NavuSharedLibVersion.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/RegexService.h"
#include "plugin2/iface/ISelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugin2/TestablePluginV2.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "toolkit/NavuPluginInitException.h"
#include "toolkit/SharedLib.h"

using navu::exception::NavuPluginInitException;
using navu::plugin2::RegexPluginServiceDescription;
using navu::plugin2::RegexService;
using navu::tools::SharedLib;
using navutest::LogCapture;
using navutest::LogLine;
using navutest::PluginTree;
using navutest::TestablePluginV2;
using ::testing::ElementsAre;
using namespace navu::plugin2::iface;

namespace {

// Holds copies of the exception's code and text, so that a test can compare them after the
// exception object is gone.
struct InitFailure {
    navu_fehlercode code;
    std::string message;
};

// Runs initialize on a fresh handle and returns what it threw.
InitFailure initializeExpectingFailure(TestablePluginV2& record, SharedLib& library) {
    // Only NavuPluginInitException is turned into a result. An exception of another type leaves
    // the helper and fails the calling test.
    try {
        record.initialize(library);
    } catch (const NavuPluginInitException& error) {
        return {error.getCode(), error.what()};
    }
    // ADD_FAILURE marks the test as failed but lets the function go on, which a function with a
    // return value needs. The fatal gtest macros return without a value and would not compile
    // here.
    ADD_FAILURE() << "initialize did not throw";
    return {};
}

// Each test gets its own tree and log capture. Members are destroyed in reverse order, so the
// capture ends before the tree goes away.
class PluginRecordInitialisation : public ::testing::Test {
protected:
    PluginTree tree;
    LogCapture log{NAVU_LOG_DEBUG};
};

TEST_F(PluginRecordInitialisation, WellBehavedPluginIsRecordedAndOwnsItsLibrary) {
    const std::string path = tree.addPlugin("checkGood", "checkGood.dll");
    TestablePluginV2 record;
    // The unique_ptr owns the handle while initialize can still throw. Once it has returned, the
    // record holds the pointer, so release() gives up ownership without destroying the object; a
    // reset here would leave the record with a dangling pointer.
    auto library = std::make_unique<SharedLib>(path, false);
    record.initialize(*library);
    SharedLib* handle = library.release();

    EXPECT_EQ(record.getSharedLib(), handle);
    EXPECT_TRUE(handle->isLoaded());
    EXPECT_EQ(record.getName(), "checkGood.dll");
    EXPECT_EQ(record.getVersion(), NAVU_PLUGIN_VERSION_2);
    EXPECT_EQ(record.getProductVersion(), "23.0.0.0");
    EXPECT_EQ(record.getFileVersion(), "2023.1.1.0");
    // This must be a fatal check, because front() on an empty vector is undefined.
    ASSERT_EQ(record.getRegexPluginServiceDescriptions().size(), 1u);
    RegexPluginServiceDescription* description = record.getRegexPluginServiceDescriptions().front();
    // The description refers back to the record by address, so the record has to stay where it is
    // while its descriptions are in use.
    EXPECT_EQ(description->getPlugin(), &record);
    EXPECT_EQ(description->getType(), NAVU_SELECTLIST_SERVICE);
    EXPECT_EQ(description->getServiceFactoryName(), "createSelectList");
    EXPECT_EQ(description->getRegex(), "ESt_.*");
    // The literal is split because a hex escape takes in as many hex digits as follow it. Written
    // in one piece, "\x1dForm" would read the F, and "\x1dESt" the E, as part of the escape.
    EXPECT_EQ(description->getSystemCheckInfo(), "\x1c\x1d"
                                                 "Form\x1d"
                                                 "ESt\x1d\x1c");
    EXPECT_TRUE(log.textsAt(NAVU_LOG_ERROR).empty());
}

TEST_F(PluginRecordInitialisation, LibraryThatCannotBeLoaded) {
    // Nothing is added to the tree under this path, so the load has no file to find.
    const std::string path = tree.path("missing/checkGone.dll");
    TestablePluginV2 record;
    SharedLib library(path, false);
    const InitFailure failure = initializeExpectingFailure(record, library);

    EXPECT_EQ(failure.code, 610001228);
    // The expected message below is built from getLastError(), which keeps the system's own
    // wording out of the test. This check makes sure that the reason is not just an empty text on
    // both sides.
    EXPECT_FALSE(library.getLastError().empty());
    EXPECT_EQ(failure.message, "Bibliothek " + path + " konnte nicht geladen werden! Grund: " + library.getLastError());
    // A failed load leaves the record without a library, yet the name, the last part of the path,
    // has already been set.
    EXPECT_EQ(record.getSharedLib(), nullptr);
    EXPECT_EQ(record.getName(), "checkGone.dll");
}

TEST_F(PluginRecordInitialisation, MissingEntryPointUnloadsOnlyWhatThisCallLoaded) {
    const std::string path = tree.addPlugin("checkNoInit", "checkNoInit.dll");
    {
        TestablePluginV2 record;
        // With false the handle starts out unloaded, so initialize does the loading itself and has
        // to undo it when the entry point is missing.
        SharedLib library(path, false);
        const InitFailure failure = initializeExpectingFailure(record, library);
        EXPECT_EQ(failure.code, 610001228);
        EXPECT_EQ(failure.message, "Initialisierungsfunktion \"navu_plugin2_initialize\" nicht gefunden.");
        EXPECT_FALSE(library.isLoaded());
        EXPECT_FALSE(navutest::isMapped(path));
    }
    {
        TestablePluginV2 record;
        SharedLib library(path, true);
        // The handle made with true is loaded before the call. Without this fatal check, a failed
        // load here would make the block repeat the first one and prove nothing about a library
        // that the caller had loaded.
        ASSERT_TRUE(library.isLoaded());
        // The returned failure is not needed, but the helper still fails the test if initialize
        // does not throw.
        initializeExpectingFailure(record, library);
        EXPECT_TRUE(library.isLoaded());
        EXPECT_EQ(record.getSharedLib(), nullptr);
    }
}

TEST_F(PluginRecordInitialisation, EntryPointReturningFalseKeepsTheDescriptionsItAdded) {
    const std::string path = tree.addPlugin("checkInitFails", "checkInitFails.dll");
    TestablePluginV2 record;
    SharedLib library(path, false);
    const InitFailure failure = initializeExpectingFailure(record, library);

    EXPECT_EQ(failure.code, 610001228);
    EXPECT_EQ(failure.message, "Fehler im Aufruf von \"navu_plugin2_initialize\".");
    // Descriptions added before the entry point returned false are not rolled back. They stay in
    // the record although the library is unloaded, so code that reads them after a failure must
    // not take them as a sign of success.
    EXPECT_EQ(record.getRegexPluginServiceDescriptions().size(), 2u);
    EXPECT_FALSE(library.isLoaded());
}

TEST_F(PluginRecordInitialisation, PluginWithoutVersionsFailsTheVersionCheck) {
    const std::string path = tree.addPlugin("checkNoVersion", "checkNoVersion.dll");
    TestablePluginV2 record;
    SharedLib library(path, false);
    const InitFailure failure = initializeExpectingFailure(record, library);

    // The version check has its own code, 610001229, while a failed load, a missing entry point
    // and a false return give 610001228.
    EXPECT_EQ(failure.code, 610001229);
    EXPECT_EQ(failure.message, "Versionspruefung der Pluginbibliothek " + path + " fehlgeschlagen");
    // ElementsAre requires exactly these two lines in this order. The check therefore goes on to
    // the minimum core version after it has rejected the plugin version, and nothing else is
    // logged at debug level or above.
    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{4, "navu::plugin2::PluginV2::checkVersion: Pluginversion nicht vorhanden oder "
                                       "ungueltig"},
                            LogLine{4, "navu::plugin2::PluginV2::checkVersion: Mindestkernversion nicht angegeben "
                                       "oder ungueltig"}));
    EXPECT_FALSE(library.isLoaded());
}

// The second pattern compiles in the engine but refers back to a group it does not have.
TEST_F(PluginRecordInitialisation, PatternThatDoesNotCompilePassesOutAfterTheUnload) {
    for (const char* plugin : {"checkBadPattern", "checkBadBackReference"}) {
        const std::string path = tree.addPlugin(plugin, std::string(plugin) + ".dll");
        TestablePluginV2 record;
        SharedLib library(path, false);
        // EXPECT_THROW also accepts derived types, so this fixes only that the caller can catch
        // the failure as a std::exception.
        EXPECT_THROW(record.initialize(library), std::exception) << plugin;
        // A description whose pattern is rejected does not enter the record, in contrast to the
        // complete ones that survive an entry point returning false.
        EXPECT_TRUE(record.getRegexPluginServiceDescriptions().empty());
        EXPECT_FALSE(library.isLoaded());
        EXPECT_FALSE(navutest::isMapped(path));
    }
}

// The library is unloaded before the exception reaches the caller, so what
// the caller catches must not depend on the plugin's code, even when the
// plugin threw a type of its own.
TEST_F(PluginRecordInitialisation, ExceptionThrownInsidePluginIsCaughtAsStdException) {
    const struct {
        const char* plugin;
        const char* text;
    } cases[] = {{"checkThrowsInInit", "Initialisierung im Plugin gescheitert"},
                 {"checkThrowsOwnType", "Eigener Fehler des Plugins"}};
    for (const auto& throwing : cases) {
        const std::string path = tree.addPlugin(throwing.plugin, std::string(throwing.plugin) + ".dll");
        TestablePluginV2 record;
        SharedLib library(path, false);
        // The text stays empty if nothing is thrown, so the comparison after the catch also covers
        // a missing exception.
        std::string caught;
        try {
            record.initialize(library);
        } catch (const std::exception& error) {
            // By now the plugin is unloaded. If the exception object still had its virtual
            // functions in the plugin, this call to what() would jump into unmapped code.
            caught = error.what();
        }
        EXPECT_EQ(caught, throwing.text);
        EXPECT_FALSE(library.isLoaded());
        EXPECT_FALSE(navutest::isMapped(path));
    }
}

// The version check compares the plugin's two texts with the core version
// "23, 2, 12, 0" and the minimum plugin version "22.0.0.0".
struct VersionCase {
    const char* productVersion;
    const char* minCoreVersion;
    // The expected log texts in the order in which they are logged. The expected result code also
    // follows from whether this list is empty.
    std::vector<std::string> messages;  // empty: compatible
};

class PluginRecordVersionCheck : public ::testing::TestWithParam<VersionCase> {};

const std::string kCheck = "navu::plugin2::PluginV2::checkVersion: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, PluginRecordVersionCheck,
    ::testing::Values(
        VersionCase{"22.0.0.0", "23.2.12.0", {}}, VersionCase{"23, 2, 12, 0", "1.0.0.0", {}},
        VersionCase{"21.9.9.9",
                    "1.0.0.0",
                    {kCheck + "Die Pluginbibliothek hat die Version 21, 9, 9, 9, aber der NAvU-Kern setzt "
                              "mindestens Version 22, 0, 0, 0 voraus"}},
        VersionCase{"22.0.0.0",
                    "23.2.12.1",
                    {kCheck + "Die NAvU-Kernbibliotheken haben die Version 23, 2, 12, 0, aber die "
                              "Pluginbibliothek setzt mindestens Version 23, 2, 12, 1 voraus"}},
        VersionCase{"21.0.0.0",
                    "24.0.0.0",
                    {kCheck + "Die NAvU-Kernbibliotheken haben die Version 23, 2, 12, 0, aber die "
                              "Pluginbibliothek setzt mindestens Version 24, 0, 0, 0 voraus",
                     kCheck + "Die Pluginbibliothek hat die Version 21, 0, 0, 0, aber der NAvU-Kern setzt "
                              "mindestens Version 22, 0, 0, 0 voraus"}},
        VersionCase{"22.0.0", "99.0.0.0", {kCheck + "Pluginversion nicht vorhanden oder ungueltig"}},
        VersionCase{"",
                    "",
                    {kCheck + "Pluginversion nicht vorhanden oder ungueltig",
                     kCheck + "Mindestkernversion nicht angegeben oder ungueltig"}},
        VersionCase{"0.0.0.0",
                    "1.0.0.0",
                    {kCheck + "Die Pluginbibliothek hat die Version , aber der NAvU-Kern setzt mindestens "
                              "Version 22, 0, 0, 0 voraus"}}));

TEST_P(PluginRecordVersionCheck, ResultAndLevelFourMessages) {
    const VersionCase& versionCase = GetParam();
    LogCapture log{NAVU_LOG_TRACE};
    TestablePluginV2 record;
    record.setVersion("99.0.0.0", "1.0.0.0", "99.0.0.0");
    record.setVersion(versionCase.productVersion, "7.7.7.7", versionCase.minCoreVersion);  // the later call wins

    const navu_fehlercode result = record.checkVersion();

    EXPECT_EQ(result, versionCase.messages.empty() ? 0 : 610001229);
    // Comparing all captured texts and the error texts with the same list shows that each message
    // is logged as an error and that a compatible plugin logs nothing.
    EXPECT_EQ(log.texts(), versionCase.messages);
    EXPECT_EQ(log.textsAt(NAVU_LOG_ERROR), versionCase.messages);
}

TEST(NavuSharedLibVersion, CopiesTheTextsWithTheirTerminator) {
    // The file version has 15 characters and the product version 12. With the terminator that
    // makes 16 and 13, and the one extra byte in each buffer shows whether the copy writes too
    // far.
    char fileVersion[17];
    char productVersion[14];
    std::fill(std::begin(fileVersion), std::end(fileVersion), 'x');
    std::fill(std::begin(productVersion), std::end(productVersion), 'x');

    // On char pointers EXPECT_EQ compares addresses, so this checks that the functions return the
    // buffer they were given.
    EXPECT_EQ(getNavuSharedLibFileversion(fileVersion), fileVersion);
    EXPECT_EQ(getNavuSharedLibProductversion(productVersion), productVersion);

    // The explicit lengths keep the comparison going past the terminator. The zero byte must have
    // been written and the 'x' after it must have survived.
    EXPECT_EQ(std::string(fileVersion, 17), std::string("2015, 12, 13, 0\0x", 17));
    EXPECT_EQ(std::string(productVersion, 14), std::string("23, 2, 12, 0\0x", 14));
}

TEST(PluginRecordReport, RecordWithoutLibraryOrDescriptions) {
    TestablePluginV2 record;
    EXPECT_EQ(record.toString(), "Typ:                  PluginV2\n"
                                 "Name:                 \n"
                                 "Produktversion:       \n"
                                 "Dateiversion:         \n"
                                 "Bibliothek:           <NULL>\n"
                                 "Registrierte Dienste: \n");
}

TEST(PluginRecordReport, CountsDescriptionsPerTypeInTypeOrder) {
    TestablePluginV2 record;
    record.setVersion("23.1.0.0", "2023.1.0.7", "23.0.0.0");
    // This type is added first but reported second, so the report follows the type values and not
    // the order of adding.
    record.addRegexPluginServiceDescription(PROCESSINGINFO_SERVICE, "f", "b", "");
    EXPECT_TRUE(record.addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", "a", ""));
    // An identical description is accepted and stored again, which is why the report counts two
    // for this type and the record holds four in all.
    EXPECT_TRUE(record.addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "f", "a", ""));
    // The value 6 is reported as UNBEKANNT instead of being refused or left out.
    record.addRegexPluginServiceDescription(static_cast<PluginServiceType>(6), "f", "c", "");
    EXPECT_EQ(record.getRegexPluginServiceDescriptions().size(), 4u);
    EXPECT_EQ(record.toString(), "Typ:                  PluginV2\n"
                                 "Name:                 \n"
                                 "Produktversion:       23.1.0.0\n"
                                 "Dateiversion:         2023.1.0.7\n"
                                 "Bibliothek:           <NULL>\n"
                                 "Registrierte Dienste: \n"
                                 "NAVU_SELECTLIST_SERVICE: 2\n"
                                 "PROCESSINGINFO_SERVICE: 1\n"
                                 "UNBEKANNT: 1\n");
}

TEST(PluginRecordReport, LibraryLineShowsTheFullName) {
    PluginTree tree;
    // The subdirectory separates the two outputs: the name line shows only "checkMulti.dll", the
    // library line the whole path.
    const std::string path = tree.addPlugin("checkMulti", "sub/checkMulti.dll");
    TestablePluginV2 record;
    record.initializeFrom(path);
    EXPECT_EQ(record.toString(), "Typ:                  PluginV2\n"
                                 "Name:                 checkMulti.dll\n"
                                 "Produktversion:       23.1.0.0\n"
                                 "Dateiversion:         2023.1.0.7\n"
                                 "Bibliothek:           " +
                                     path +
                                     "\n"
                                     "Registrierte Dienste: \n"
                                     "NAVU_SELECTLIST_SERVICE: 2\n"
                                     "PROCESSINGINFO_SERVICE: 1\n"
                                     "UNBEKANNT: 1\n");
}

}  // namespace
