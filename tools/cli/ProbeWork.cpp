/*
 * Carries out one probe in a process of its own and hands the result back in a file.
 * runProbeProcess splits its arguments into the request, the report path and the log level, and
 * passes the request to doProbeWork, which chooses the work by the request's kind and returns
 * bytes. Those are written to the report file behind a one-byte mark, and the process ends at once
 * with a status that tells whether this worked.
 */
#include "tools/session/ProbeWork.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "plugin2/PluginManager.h"
#include "toolkit/ChildProcess.h"
#include "tools/cli/ServiceTypeChoice.h"
#include "tools/doctor/PluginProbe.h"
#include "tools/session/FileRegistration.h"
#include "tools/session/LibraryLogCapture.h"
#include "tools/session/PluginDirectory.h"
#include "tools/session/PluginWalk.h"
#include "tools/session/ServiceResolution.h"
#include "tools/session/StartedLibrary.h"

namespace navu::cli {

namespace {

using navu::plugin2::PluginManager;

// Registration failures are logged from level 3 up; lower levels only when asked for.
constexpr int kLowestCapturedLevel = 3;

// Turns a missing argument into an exception, which runProbeProcess prints before it ends with
// status 1, where plain indexing would read past the end.
const std::string& argument(const ProbeRequest& request, std::size_t index) {
    if (index >= request.arguments.size()) {
        throw std::invalid_argument("probe request \"" + request.kind + "\" lacks an argument");
    }
    return request.arguments[index];
}

// Any name not listed falls through to all plugins. The inventory command sends only names that
// PluginFilterChoice::fromName has accepted.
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

}  // namespace

// The form of the bytes depends on the kind: "doctor" gives CBOR with the facts and the log,
// "inventory-raw" the library's text unchanged. The side that reads the report must know which
// kind it asked for.
std::vector<std::uint8_t> doProbeWork(const ProbeRequest& request, LibraryLogCapture& log) {
    // The tool shows what the library logged here once the report is back.
    log.setEcho(false);
    if (request.kind == "register") {
        return toReport(registerFile(argument(request, 0), log));
    }
    if (request.kind == "doctor") {
        // Marked before the probe starts, so that the log in the report covers what the probe
        // causes.
        const std::size_t start = log.mark();
        const ProbeFacts facts = probePlugin(argument(request, 0));
        return nlohmann::json::to_cbor(nlohmann::json{{"facts", facts}, {"log", log.since(start)}});
    }
    if (request.kind == "resolve") {
        const PluginWalk walk(argument(request, 0));
        const ServiceTypeChoice choice = ServiceTypeChoice::fromName(argument(request, 1));
        return toReport(resolveService(walk.directory(), walk.pluginFiles(), choice, argument(request, 2), log));
    }
    if (request.kind == "inventory-raw") {
        StartedLibrary library(argument(request, 0), nullptr);
        const std::string text = library.manager().getInfos(managerFilter(argument(request, 1)));
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
    throw std::invalid_argument("unknown probe request: " + request.kind);
}

// The first three arguments are the kind, the report file and the log level, and the rest belong
// to the request: "register", "out.bin", "-", "a.dll" asks to register a.dll without any echo of
// the log. With fewer than three it returns 2; otherwise it does not return, as the process ends
// here.
int runProbeProcess(const std::vector<std::string>& arguments) {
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
    // Stays 1 unless the report was written in full, so an exception on the way counts as failure.
    int status = 1;
    {
        // Lives in a block of its own because std::_Exit runs no destructors: log has to be gone
        // before the streams are flushed and the process ends.
        LibraryLogCapture log(kLowestCapturedLevel, echoFrom);
        const ProbeRequest request{arguments[0], std::vector<std::string>(arguments.begin() + 3, arguments.end())};
        try {
            std::vector<std::uint8_t> report = doProbeWork(request, log);
            // The mark tells a finished report, even an empty one, from none.
            report.insert(report.begin(), static_cast<std::uint8_t>('R'));
            std::ofstream file(arguments[1], std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(report.data()), static_cast<std::streamsize>(report.size()));
            // Closing writes out what is still buffered. The state tested afterwards covers a
            // failed open, write or close alike, so one test is enough.
            file.close();
            status = file ? 0 : 1;
        } catch (const std::exception& error) {
            std::cerr << "navuplugin2 probe: " << error.what() << '\n';
        }
    }
    // std::_Exit does not flush the C++ streams, so text still buffered would be lost without
    // these two calls.
    std::cout.flush();
    std::cerr.flush();
    // The plugins' static objects and the library's are not the tool's to
    // tear down: the probe ends as its POSIX counterpart does.
    std::_Exit(status);
}

}  // namespace navu::cli
