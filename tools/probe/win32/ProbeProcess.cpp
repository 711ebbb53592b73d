#include "tools/probe/ProbeProcess.h"

#include <process.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "toolkit/ChildProcess.h"
#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/ProbeWork.h"

namespace navu::cli {

namespace {

constexpr std::size_t kKeptOutputBytes = 4096;
constexpr char kReportMark = 'R';
// Exit codes from here up are exception codes: the process crashed.
constexpr unsigned long kFirstExceptionCode = 0xC0000000UL;

// A file that receives the probe's report, removed with the object.
class ReportFile {
public:
    ReportFile() {
        std::error_code error;
        const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
        static unsigned counter = 0;
        std::ostringstream name;
        name << "navuplugin2-probe-" << ::_getpid() << "-" << ++counter << ".report";
        path = (directory / name.str()).string();
    }
    ~ReportFile() {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const std::string& name() const { return path; }
    std::vector<std::uint8_t> content() const {
        std::ifstream stream(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

private:
    std::string path;
};

std::string hex(unsigned long value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

}  // namespace

ProbeEnd runProbe(const ProbeRequest& request, std::chrono::milliseconds limit, LibraryLogCapture& log) {
    const ReportFile report;
    std::vector<std::string> arguments = {kProbeProcessArgument, request.work.kind, report.name(),
                                          log.echoLevel() ? std::to_string(*log.echoLevel()) : "-"};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    const navu::tools::ChildProcessEnd child =
        navu::tools::runChildProcess(navu::tools::currentProgramPath(), arguments,
                                     static_cast<unsigned long>(limit.count()), kKeptOutputBytes);
    ProbeEnd end;
    end.output = child.output;
    switch (child.kind) {
        case navu::tools::ChildProcessEnd::Kind::failed:
            end.description = "cannot start a process: " + child.error;
            return end;
        case navu::tools::ChildProcessEnd::Kind::timedOut:
            end.kind = ProbeEnd::Kind::timedOut;
            return end;
        case navu::tools::ChildProcessEnd::Kind::exited:
            break;
    }
    end.code = static_cast<int>(child.exitCode);
    std::vector<std::uint8_t> bytes = report.content();
    if (child.exitCode == 0 && !bytes.empty() && bytes.front() == static_cast<std::uint8_t>(kReportMark)) {
        bytes.erase(bytes.begin());
        end.kind = ProbeEnd::Kind::reported;
        end.report = std::move(bytes);
    } else if (child.exitCode >= kFirstExceptionCode) {
        end.kind = ProbeEnd::Kind::crashed;
        end.description = "exception " + hex(child.exitCode);
    } else {
        end.kind = ProbeEnd::Kind::exited;
        end.description = "exited with status " + std::to_string(child.exitCode);
    }
    return end;
}

std::vector<ProbeEnd> probeEachFile(const ProbeWork& work, const std::vector<std::string>& files,
                                    std::chrono::milliseconds limit, LibraryLogCapture& log,
                                    const std::function<void(std::size_t)>& starting) {
    std::vector<ProbeEnd> ends;
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (starting) {
            starting(index);
        }
        ends.push_back(runProbe(ProbeRequest{work, {files[index]}}, limit, log));
    }
    return ends;
}

}  // namespace navu::cli
