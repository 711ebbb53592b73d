#include "toolkit/NavuSettings.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "toolkit/Logger.h"
#include "toolkit/PathFunctions.h"
#include "toolkit/detail/ForkHandlers.h"

namespace navu::tools {

namespace {

const char* const kHomeDirKey = "basis.home_dir";
const char* const kUsePluginDirKey = "basis.use_plugin_dir";
const char* const kPluginDigestListKey = "basis.plugin_digest_list";
constexpr int kChangedValue = 3;

std::string lowerCaseTrimmed(const std::string& text) {
    const auto isBlank = [](unsigned char character) { return std::isspace(character) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isBlank).base();
    std::string result(begin, end);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return result;
}

// The yes and no words the product accepts in its settings, in any case;
// any other text gives `fallback`.
bool readBoolean(const char* text, bool fallback) {
    if (text == nullptr) {
        return fallback;
    }
    const std::string word = lowerCaseTrimmed(text);
    for (const char* yes : {"true", "yes", "ja", "ok", "1"}) {
        if (word == yes) {
            return true;
        }
    }
    for (const char* no : {"false", "no", "nein", "0"}) {
        if (word == no) {
            return false;
        }
    }
    return fallback;
}

std::string initialHomeDir() {
    const char* fromEnvironment = std::getenv("NAVU_HOME_DIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        return fromEnvironment;
    }
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// The values and observers every NavuSettings object shares. Created on
// first use and deliberately never destroyed, so settings stay usable while
// static objects of other libraries are destroyed.
struct SettingsStore {
    std::mutex mutex;
    // Every home directory the process has had, so that the reference
    // basisHomeDir returns stays valid while another thread sets a new one.
    std::set<std::string> homeDirsSet;
    const std::string* homeDir = &*homeDirsSet.insert(initialHomeDir()).first;
    bool usePluginDir = readBoolean(std::getenv("NAVU_USE_PLUGIN_DIR"), true);
    std::string pluginDigestList;
    std::vector<ChangeObserver*> observers;
    // The observers a thread is notifying right now, once per notification.
    std::vector<std::pair<const ChangeObserver*, std::thread::id>> notifying;
    std::condition_variable notificationDone;

    bool isRegistered(const ChangeObserver* observer) const {
        return std::find(observers.begin(), observers.end(), observer) != observers.end();
    }
    bool isNotifiedByAnotherThread(const ChangeObserver* observer) const {
        const std::thread::id self = std::this_thread::get_id();
        return std::any_of(notifying.begin(), notifying.end(),
                           [&](const auto& entry) { return entry.first == observer && entry.second != self; });
    }
};

// Marks one observer as being notified by this thread while it lives.
class Notifying {
public:
    Notifying(SettingsStore& settings, const ChangeObserver* observer) : settings(settings), observer(observer) {
        settings.notifying.emplace_back(observer, std::this_thread::get_id());
    }
    ~Notifying() {
        const std::lock_guard<std::mutex> lock(settings.mutex);
        const auto self = std::make_pair(observer, std::this_thread::get_id());
        settings.notifying.erase(std::find(settings.notifying.begin(), settings.notifying.end(), self));
        settings.notificationDone.notify_all();
    }
    Notifying(const Notifying&) = delete;
    Notifying& operator=(const Notifying&) = delete;

private:
    SettingsStore& settings;
    const ChangeObserver* observer;
};

SettingsStore& store();

// The store's mutex is held briefly and calls nothing, so a fork waits for it
// and the child finds it free, without the notifications of threads that do
// not exist there.
void lockBeforeFork() {
    store().mutex.lock();
}

void unlockInParent() {
    store().mutex.unlock();
}

void forgetOtherThreadsInChild() {
    SettingsStore& settings = store();
    const std::thread::id self = std::this_thread::get_id();
    settings.notifying.erase(std::remove_if(settings.notifying.begin(), settings.notifying.end(),
                                            [&](const auto& entry) { return entry.second != self; }),
                             settings.notifying.end());
    new (&settings.notificationDone) std::condition_variable();
    settings.mutex.unlock();
}

SettingsStore& store() {
    static SettingsStore* const kInstance = [] {
        auto* made = new SettingsStore();
        detail::installForkHandlers(&lockBeforeFork, &unlockInParent, &forgetOtherThreadsInChild);
        return made;
    }();
    return *kInstance;
}

void logListenerFailure(const ChangeObserver& observer, const std::string& key, const char* what) {
    Logger* logger = Logger::getInstance("navu.tools");
    if (!logger->enables(NAVU_LOG_ERROR)) {
        return;
    }
    std::string text = "NavuSettings  Einstellungsbeobachter (ChangeObserver ";
    text += typeid(observer).name();
    text += ") warf bei der Aenderung von \"" + key + "\" eine Ausnahme";
    if (what != nullptr) {
        text += ": ";
        text += what;
    }
    text += "; die Benachrichtigung geht an die anderen weiter";
    logger->log(text, NAVU_LOG_ERROR);
}

}  // namespace

NavuSettings::NavuSettings() {
    // Reads the environment now rather than at some later first call.
    store();
}

NavuSettings::~NavuSettings() = default;

const std::string& NavuSettings::basisHomeDir() const {
    SettingsStore& settings = store();
    const std::lock_guard<std::mutex> lock(settings.mutex);
    return *settings.homeDir;
}

bool NavuSettings::basisUsePluginDir() const {
    SettingsStore& settings = store();
    const std::lock_guard<std::mutex> lock(settings.mutex);
    return settings.usePluginDir;
}

std::string NavuSettings::basisPluginDir() const {
    SettingsStore& settings = store();
    const std::lock_guard<std::mutex> lock(settings.mutex);
    return settings.usePluginDir ? concatPath(*settings.homeDir, "plugins2") : *settings.homeDir;
}

bool NavuSettings::getSetting(const std::string& key, std::string& value) const {
    SettingsStore& settings = store();
    const std::lock_guard<std::mutex> lock(settings.mutex);
    if (key == kHomeDirKey) {
        value = *settings.homeDir;
        return true;
    }
    if (key == kUsePluginDirKey) {
        value = settings.usePluginDir ? "true" : "false";
        return true;
    }
    if (key == kPluginDigestListKey) {
        value = settings.pluginDigestList;
        return true;
    }
    return false;
}

bool NavuSettings::registerObserver(ChangeObserver* observer) const {
    SettingsStore& settings = store();
    const std::lock_guard<std::mutex> lock(settings.mutex);
    if (observer == nullptr || settings.isRegistered(observer)) {
        return false;
    }
    settings.observers.push_back(observer);
    return true;
}

bool NavuSettings::cancelObserver(const ChangeObserver* observer) const {
    SettingsStore& settings = store();
    std::unique_lock<std::mutex> lock(settings.mutex);
    auto position = std::find(settings.observers.begin(), settings.observers.end(), observer);
    if (position == settings.observers.end()) {
        return false;
    }
    settings.observers.erase(position);
    // The observer may be destroyed once this returns, so a notification
    // another thread is delivering to it must be over first.
    settings.notificationDone.wait(lock, [&] { return !settings.isNotifiedByAnotherThread(observer); });
    return true;
}

void NavuSettings::setBasisHomeDir(const std::string& dir) {
    {
        SettingsStore& settings = store();
        const std::lock_guard<std::mutex> lock(settings.mutex);
        settings.homeDir = &*settings.homeDirsSet.insert(dir).first;
    }
    notifyObservers(kChangedValue, kHomeDirKey);
}

void NavuSettings::setBasisUsePluginDir(bool use) {
    {
        SettingsStore& settings = store();
        const std::lock_guard<std::mutex> lock(settings.mutex);
        settings.usePluginDir = use;
    }
    notifyObservers(kChangedValue, kUsePluginDirKey);
}

void NavuSettings::setBasisPluginDigestList(const std::string& listPath) {
    {
        SettingsStore& settings = store();
        const std::lock_guard<std::mutex> lock(settings.mutex);
        settings.pluginDigestList = listPath;
    }
    notifyObservers(kChangedValue, kPluginDigestListKey);
}

void NavuSettings::notifyObservers(int changeType, const std::string& key) const {
    SettingsStore& settings = store();
    std::vector<ChangeObserver*> snapshot;
    {
        const std::lock_guard<std::mutex> lock(settings.mutex);
        snapshot = settings.observers;
    }
    const ChangeNotification notification(changeType, key);
    // Observers run without the lock, so they may read settings and register
    // or cancel observers. One cancelled by an earlier observer in this walk
    // may already be destroyed and is therefore skipped.
    for (ChangeObserver* observer : snapshot) {
        std::optional<Notifying> notifying;
        {
            const std::lock_guard<std::mutex> lock(settings.mutex);
            if (settings.isRegistered(observer)) {
                notifying.emplace(settings, observer);
            }
        }
        if (!notifying) {
            continue;
        }
        try {
            observer->receiveChangeNotification(notification);
        } catch (const std::exception& error) {
            logListenerFailure(*observer, key, error.what());
        } catch (...) {
            logListenerFailure(*observer, key, nullptr);
        }
    }
}

}  // namespace navu::tools
