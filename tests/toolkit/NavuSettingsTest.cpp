#include "toolkit/NavuSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TestPlatform.h"

namespace {

using navu::tools::ChangeNotification;
using navu::tools::ChangeObserver;
using navu::tools::NavuSettings;

// What observers saw, one line per notification: the observer, the kind,
// the key and the home directory at the time of the notification.
using Journal = std::vector<std::string>;

class RecordingObserver : public ChangeObserver {
public:
    RecordingObserver(const std::string& name, Journal& journal) : name(name), journal(journal) {}

    void receiveChangeNotification(const ChangeNotification& notification) override {
        journal.push_back(name + " " + std::to_string(notification.getChangeType()) + " " + notification.getKey() +
                          " " + NavuSettings().basisHomeDir());
        if (toCancel != nullptr) {
            NavuSettings().cancelObserver(toCancel);
        }
    }

    // The observer this one cancels when it is notified (itself, or another).
    const ChangeObserver* toCancel = nullptr;

private:
    std::string name;
    Journal& journal;
};

// Settings are process-wide: each test restores the values it changes and
// cancels its observers, so no test depends on another's order.
class NavuSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        originalHome = NavuSettings().basisHomeDir();
        originalUsePluginDir = NavuSettings().basisUsePluginDir();
    }
    void TearDown() override {
        for (const ChangeObserver* observer : {&first, &second, &third}) {
            NavuSettings().cancelObserver(observer);
        }
        NavuSettings settings;
        settings.setBasisHomeDir(originalHome);
        settings.setBasisUsePluginDir(originalUsePluginDir);
    }

    void registerAll() {
        // Each through its own short-lived object: the registration outlives it.
        for (ChangeObserver* observer : {&first, &second, &third}) {
            ASSERT_TRUE(NavuSettings().registerObserver(observer));
        }
    }

    std::string originalHome;
    bool originalUsePluginDir = true;
    Journal journal;
    RecordingObserver first{"first", journal};
    RecordingObserver second{"second", journal};
    RecordingObserver third{"third", journal};
};

TEST_F(NavuSettingsTest, StoresValuesThenNotifiesObserversInRegistrationOrder) {
    registerAll();
    NavuSettings settings;

    settings.setBasisHomeDir("/navu-test/home");
    settings.setBasisUsePluginDir(false);

    EXPECT_EQ((Journal{
                  "first 3 basis.home_dir /navu-test/home",
                  "second 3 basis.home_dir /navu-test/home",
                  "third 3 basis.home_dir /navu-test/home",
                  "first 3 basis.use_plugin_dir /navu-test/home",
                  "second 3 basis.use_plugin_dir /navu-test/home",
                  "third 3 basis.use_plugin_dir /navu-test/home",
              }),
              journal);
}

TEST_F(NavuSettingsTest, EveryObjectSeesTheSameValues) {
    // In the platform's path form, as the plugin directory is joined with its separator.
    const std::string home = navutest::nativePath("/navu-test/home/");
    NavuSettings writer;
    writer.setBasisHomeDir(home);
    const NavuSettings reader;
    std::string value;

    writer.setBasisUsePluginDir(true);
    EXPECT_EQ(home, reader.basisHomeDir());
    EXPECT_TRUE(reader.basisUsePluginDir());
    EXPECT_EQ(navutest::nativePath("/navu-test/home/plugins2"), reader.basisPluginDir());
    ASSERT_TRUE(reader.getSetting("basis.use_plugin_dir", value));
    EXPECT_EQ("true", value);

    writer.setBasisUsePluginDir(false);
    EXPECT_EQ(home, reader.basisPluginDir());
    ASSERT_TRUE(reader.getSetting("basis.use_plugin_dir", value));
    EXPECT_EQ("false", value);
    ASSERT_TRUE(reader.getSetting("basis.home_dir", value));
    EXPECT_EQ(home, value);

    value = "unveraendert";
    EXPECT_FALSE(reader.getSetting("basis.unknown", value));
    EXPECT_EQ("unveraendert", value);
}

TEST_F(NavuSettingsTest, NotifiesAnyKindAndKeyAsGiven) {
    registerAll();

    NavuSettings().notifyObservers(1, "");

    const std::string home = NavuSettings().basisHomeDir();
    EXPECT_EQ((Journal{"first 1  " + home, "second 1  " + home, "third 1  " + home}), journal);
}

TEST_F(NavuSettingsTest, RefusesNullDuplicateAndUnknownObservers) {
    const NavuSettings settings;
    EXPECT_FALSE(settings.registerObserver(nullptr));
    EXPECT_FALSE(settings.cancelObserver(&first));
    EXPECT_TRUE(settings.registerObserver(&first));
    EXPECT_FALSE(settings.registerObserver(&first));
    EXPECT_TRUE(settings.cancelObserver(&first));
    EXPECT_FALSE(settings.cancelObserver(&first));

    NavuSettings().notifyObservers(1, "");
    EXPECT_TRUE(journal.empty());
}

TEST_F(NavuSettingsTest, ObserversCancelledDuringANotificationAreNotCalledAgain) {
    registerAll();
    // The first cancels itself; the second cancels the third, which may be
    // gone by then and must not be called from the walk.
    first.toCancel = &first;
    second.toCancel = &third;

    NavuSettings().notifyObservers(1, "");
    NavuSettings().notifyObservers(3, "basis.home_dir");

    const std::string home = NavuSettings().basisHomeDir();
    EXPECT_EQ((Journal{"first 1  " + home, "second 1  " + home, "second 3 basis.home_dir " + home}), journal);
}

// The initial values are read once per process, so each case runs in a
// process of its own, started with the environment the case names.
struct EnvironmentCase {
    const char* description;
    const char* homeDir;       // null: unset
    const char* usePluginDir;  // null: unset
    std::string expectedPluginDir;
};

void PrintTo(const EnvironmentCase& environment, std::ostream* stream) {
    *stream << environment.description;
}

class NavuSettingsEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

void setOrUnset(const char* name, const char* value) {
    if (value == nullptr) {
        navutest::unsetEnvironment(name);
    } else {
        navutest::setEnvironment(name, value);
    }
}

TEST_P(NavuSettingsEnvironmentTest, ReadsTheInitialValuesFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const EnvironmentCase& environment = GetParam();
    // Home and plugin directory in the platform's path form, as the plugin
    // directory is joined with its separator.
    const std::string expected = "plugin dir=" + navutest::nativePath(environment.expectedPluginDir) + ";";
    const std::string homeDir = environment.homeDir != nullptr ? navutest::nativePath(environment.homeDir) : "";
    EXPECT_EXIT(
        {
            setOrUnset("NAVU_HOME_DIR", environment.homeDir != nullptr ? homeDir.c_str() : nullptr);
            setOrUnset("NAVU_USE_PLUGIN_DIR", environment.usePluginDir);
            const std::string current = std::filesystem::current_path().string();
            std::string pluginDir = NavuSettings().basisPluginDir();
            if (pluginDir.compare(0, current.size(), current) == 0) {
                pluginDir.replace(0, current.size(), "<cwd>");
            }
            std::cerr << "plugin dir=" << pluginDir << ";" << std::flush;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::HasSubstr(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, NavuSettingsEnvironmentTest,
    ::testing::Values(EnvironmentCase{"nothingSet", nullptr, nullptr, "<cwd>/plugins2"},
                      EnvironmentCase{"emptyHome", "", nullptr, "<cwd>/plugins2"},
                      EnvironmentCase{"homeSet", "/navu-test/home", nullptr, "/navu-test/home/plugins2"},
                      EnvironmentCase{"yesWordJa", "/h", "Ja", "/h/plugins2"},
                      EnvironmentCase{"yesWordOk", "/h", "OK", "/h/plugins2"},
                      EnvironmentCase{"noWordNein", "/h", "NEIN", "/h"},
                      EnvironmentCase{"noWordFalse", "/h", "False", "/h"}, EnvironmentCase{"noDigit", "/h", "0", "/h"},
                      EnvironmentCase{"unknownWordKeepsDefault", "/h", "vielleicht", "/h/plugins2"}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.description); });

}  // namespace
