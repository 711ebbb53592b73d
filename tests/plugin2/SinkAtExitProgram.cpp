// A host whose log sink uses a local of main: the end of the process must
// not call it once main has returned, although the service factory's
// teardown logs then. Prints "FAIL: ..." when it does.
#include <atomic>
#include <cstdio>
#include <string>

#include "plugin2/PluginServiceFactory.h"
#include "toolkit/Logger.h"

namespace {

std::atomic<bool> mainReturned{false};

}  // namespace

int main() {
    std::string received;
    navu::tools::Logger::getInstance("navu.plugin2")->setThreshold(NAVU_LOG_TRACE);
    navu::tools::Logger::setSinkForAll([&received](const std::string& name, navu_log_level_t, const std::string& text) {
        if (mainReturned.load()) {
            std::printf("FAIL: the sink was called after main returned: %s: %s\n", name.c_str(), text.c_str());
            std::fflush(stdout);
            return;
        }
        received += name + ": " + text + "\n";
    });
    if (navu::plugin2::PluginServiceFactory::getInstance() == nullptr) {
        std::printf("FAIL: no service factory\n");
        return 1;
    }
    std::printf(received.find("navu.plugin2: ") != std::string::npos ? "the sink received the library's messages\n"
                                                                     : "FAIL: no message reached the sink\n");
    std::fflush(stdout);
    mainReturned.store(true);
    return 0;
}
