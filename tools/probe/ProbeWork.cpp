/*
 * Holds the kinds of work a probe can do and the main routine of a probe process. runProbeProcess
 * finds the work by its name, runs it through doProbeWork and writes the resulting bytes to a
 * report file behind a one-byte mark. Each kind of work reads its texts by position and returns
 * its report as bytes. The product settings are changed before any work runs, since the work may
 * start the library.
 */
#include "tools/probe/ProbeWork.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "plugin2/PluginManager.h"
#include "toolkit/ChildProcess.h"
#include "tools/probe/FileRegistration.h"
#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/PluginDirectory.h"
#include "tools/probe/PluginWalk.h"
#include "tools/probe/ProbeProcess.h"
#include "tools/probe/ProbeRequest.h"
#include "tools/probe/ServiceResolution.h"
#include "tools/probe/ServiceTypeChoice.h"
#include "tools/probe/StartedLibrary.h"

namespace navu::cli {

namespace {

using navu::plugin2::PluginManager;

// Registration failures are logged from level 3 up; lower levels only when asked for.
constexpr int kLowestCapturedLevel = 3;

// Work functions read their texts through this, so a request that is too short ends in an
// exception instead of a read past the end.
const std::string& argument(const std::vector<std::string>& arguments, std::size_t index) {
    if (index >= arguments.size()) {
        throw std::invalid_argument("a probe request lacks an argument");
    }
    return arguments[index];
}

// A name not listed here, misspelt ones included, selects all plugins rather than failing.
PluginManager::PluginFilter managerFilter(const std::string& name) {
    if (name == "registered") {
        return PluginManager::REGISTERED_PLUGINS;
    }
    if (name == "loaded") {
        return PluginManager::LOADED_PLUGINS;
    }
    if (name == "in-use") {
        return PluginManager::PLUGINS_IN_USE;
    }
    return PluginManager::ALL_PLUGINS;
}

std::vector<std::uint8_t> registerWork(const std::vector<std::string>& arguments, LibraryLogCapture& log) {
    return toReport(registerFile(argument(arguments, 0), log));
}

std::vector<std::uint8_t> resolveWork(const std::vector<std::string>& arguments, LibraryLogCapture& log) {
    const PluginWalk walk(argument(arguments, 0));
    const ServiceTypeChoice choice = ServiceTypeChoice::fromName(argument(arguments, 1));
    return toReport(resolveService(walk.directory(), walk.pluginFiles(), choice, argument(arguments, 2), log));
}

// The report is the manager's text byte for byte, not JSON as a structured report would be.
std::vector<std::uint8_t> inventoryRawWork(const std::vector<std::string>& arguments, LibraryLogCapture&) {
    StartedLibrary library(argument(arguments, 0), nullptr);
    const std::string text = library.manager().getInfos(managerFilter(argument(arguments, 1)));
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

const ProbeWork kRegisterWork{"register", &registerWork};
const ProbeWork kResolveWork{"resolve", &resolveWork};
const ProbeWork kInventoryRawWork{"inventory-raw", &inventoryRawWork};

// Echoing stays off on the given log afterwards. What the work throws passes to the caller:
// runProbeProcess prints it, workThroughRequests ends with status 1.
std::vector<std::uint8_t> doProbeWork(const ProbeRequest& request, LibraryLogCapture& log) {
    // The tool shows what the library logged here once the report is back.
    log.setEcho(false);
    return request.work.run(request.arguments, log);
}

// The arguments are the kind of work, the report file, the log level or "-", and from the fourth
// on the work's own texts. Too few give status 2, a failed work or report 1.
int runProbeProcess(const std::vector<std::string>& arguments, const std::vector<ProbeWork>& works) {
    if (arguments.size() < 3) {
        std::cerr << "navuplugin2: a probe process needs its request, its report file and its log level\n";
        return 2;
    }
#ifdef _WIN32
    navu::tools::endOnUnhandledException();
#endif
    keepLibraryFromSearchingAtStart();
    const std::optional<int> echoFrom =
        arguments[2] == "-" ? std::nullopt : std::optional<int>(std::atoi(arguments[2].c_str()));
    // Starts as failure, so an exception caught below leaves it at 1.
    int status = 1;
    {
        // The inner block ends the capture before the process exits, since std::_Exit runs no
        // destructors.
        LibraryLogCapture log(kLowestCapturedLevel, echoFrom);
        try {
            const auto work = std::find_if(works.begin(), works.end(),
                                           [&](const ProbeWork& known) { return arguments[0] == known.kind; });
            if (work == works.end()) {
                throw std::invalid_argument("unknown probe request: " + arguments[0]);
            }
#ifdef _WIN32
            if (arguments.size() > 3 && arguments[3] == kFileListArgument) {
                status = workThroughFileList(*work, arguments[1],
                                             std::vector<std::string>(arguments.begin() + 4, arguments.end()), log);
                // std::_Exit need not flush the streams, so buffered output could be lost without
                // this.
                std::cout.flush();
                std::cerr.flush();
                std::_Exit(status);
            }
#endif
            // With exactly three arguments the list is empty, and a work that needs a text then
            // throws from argument().
            const ProbeRequest request{*work, std::vector<std::string>(arguments.begin() + 3, arguments.end())};
            std::vector<std::uint8_t> report = doProbeWork(request, log);
            // The mark tells a finished report, even an empty one, from none.
            report.insert(report.begin(), static_cast<std::uint8_t>('R'));
            std::ofstream file(arguments[1], std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(report.data()), static_cast<std::streamsize>(report.size()));
            file.close();
            // Tested after close, so that a write failing only when the buffer is flushed also
            // gives status 1.
            status = file ? 0 : 1;
        } catch (const std::exception& error) {
            std::cerr << "navuplugin2 probe: " << error.what() << '\n';
        }
    }
    std::cout.flush();
    std::cerr.flush();
    // The plugins' static objects and the library's are not the tool's to
    // tear down: the probe ends as its POSIX counterpart does.
    std::_Exit(status);
}

}  // namespace navu::cli
