#include "tools/probe/ProbeProcess.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "toolkit/ChildProcess.h"
#include "toolkit/ChildProcessWatcher.h"
#include "toolkit/LibraryResidence.h"
#include "toolkit/RunningCode.h"
#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/ProbeStreams.h"
#include "tools/probe/ProbeWork.h"
#include "tools/probe/ReportDocument.h"

namespace navu::cli {

namespace {

constexpr std::size_t kKeptOutputBytes = 4096;
constexpr char kReportMark = 'R';
// Exit codes from here up are exception codes: the process crashed.
constexpr unsigned long kFirstExceptionCode = 0xC0000000UL;
// The word of a probe's command line that becomes its report stream.
constexpr const char* kReportStreamWord = "<report-stream>";

// A file of the tool's for a probe, removed with the object.
class ProbeFile {
public:
    explicit ProbeFile(const char* suffix) {
        std::error_code error;
        const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
        static unsigned counter = 0;
        std::ostringstream name;
        name << "navuplugin2-probe-" << ::_getpid() << "-" << ++counter << suffix;
        path = (directory / name.str()).string();
    }
    ~ProbeFile() {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;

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

std::string markText(const OutputMark& mark) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : mark) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::optional<OutputMark> markOfText(const std::string& text) {
    OutputMark mark{};
    if (text.size() != 2 * mark.size()) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < mark.size(); ++index) {
        mark[index] = static_cast<std::uint8_t>(std::stoul(text.substr(2 * index, 2), nullptr, 16));
    }
    return mark;
}

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t written = 0; written < size;) {
        const int count = ::_write(descriptor, bytes + written, static_cast<unsigned>(size - written));
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// How a probe that ended before the report of its file ended.
ProbeEnd endOfChild(const navu::tools::ChildProcessEnd& child) {
    ProbeEnd end;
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
    if (child.exitCode >= kFirstExceptionCode) {
        end.kind = ProbeEnd::Kind::crashed;
        end.description = "exception " + hex(child.exitCode);
    } else {
        end.kind = ProbeEnd::Kind::exited;
        end.description = "exited with status " + std::to_string(child.exitCode);
    }
    return end;
}

// The tool's side of one probe that works through the files from `first`
// on: takes each file's report and output as they come, gives each file its
// own time limit from the previous report, and ends the probe after a file
// that ends it.
class ProbeWatcher final : public navu::tools::ChildProcessWatcher {
public:
    ProbeWatcher(std::size_t first, const OutputMark& mark, std::chrono::milliseconds limit,
                 std::vector<ProbeEnd>& ends, const std::function<void(std::size_t)>& starting)
        : streams(first, mark),
          next(first),
          reported(first),
          limit(limit),
          deadline(std::chrono::steady_clock::now() + limit),
          ends(ends),
          starting(starting) {
        tellStarting();
    }

    void output(const char* bytes, std::size_t size) override {
        streams.addOutputBytes(reinterpret_cast<const std::uint8_t*>(bytes), size);
    }
    void report(const char* bytes, std::size_t size) override {
        streams.addReportBytes(reinterpret_cast<const std::uint8_t*>(bytes), size);
    }

    bool goOn() override {
        takeReports();
        settle(false);
        if (stopped || next >= ends.size() || streams.failure()) {
            return false;
        }
        if (reported == next && std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            return false;
        }
        return true;
    }

    // Settles what is left once the probe ended as `child` says; returns the
    // index of the first file not settled.
    std::size_t finish(const navu::tools::ChildProcessEnd& child) {
        streams.outputEnded();
        if (!stopped) {
            takeReports();
        }
        settle(true);
        if (!stopped && next < ends.size()) {
            ProbeEnd end;
            if (timedOut) {
                end.kind = ProbeEnd::Kind::timedOut;
            } else if (const std::optional<ProbeEnd>& failure = streams.failure()) {
                end = *failure;
            } else {
                end = endOfChild(child);
            }
            end.output = streams.takeOutput(next);
            ends[next++] = std::move(end);
        }
        return next;
    }

private:
    // Takes the whole reports there are; each file after one has its limit from then on.
    void takeReports() {
        bool endsAfter = false;
        while (!stopAfterReported) {
            std::optional<ProbeEnd> end = streams.takeReport(endsAfter);
            if (!end) {
                return;
            }
            if (const std::optional<std::string> fault = reportFault(end->report)) {
                end->kind = ProbeEnd::Kind::failed;
                end->description = "its report cannot be read: " + *fault;
                end->report.clear();
                endsAfter = true;
            }
            waiting.emplace(reported++, std::move(*end));
            deadline = std::chrono::steady_clock::now() + limit;
            stopAfterReported = endsAfter;
        }
    }

    // Gives each reported file its end once its output is complete, or at
    // the probe's end, whatever it has.
    void settle(bool probeEnded) {
        while (!waiting.empty() && waiting.begin()->first == next && (probeEnded || streams.outputMarked(next))) {
            ProbeEnd end = std::move(waiting.begin()->second);
            waiting.erase(waiting.begin());
            end.output = streams.takeOutput(next);
            ends[next++] = std::move(end);
            stopped = stopAfterReported && waiting.empty();
            tellStarting();
        }
    }

    void tellStarting() {
        if (starting && !stopped && next < ends.size()) {
            starting(next);
        }
    }

    ProbeStreams streams;
    std::size_t next;
    std::size_t reported;
    std::map<std::size_t, ProbeEnd> waiting;
    bool stopAfterReported = false;
    bool stopped = false;
    bool timedOut = false;
    std::chrono::milliseconds limit;
    std::chrono::steady_clock::time_point deadline;
    std::vector<ProbeEnd>& ends;
    const std::function<void(std::size_t)>& starting;
};

std::string echoLevelWord(const LibraryLogCapture& log) {
    return log.echoLevel() ? std::to_string(*log.echoLevel()) : "-";
}

}  // namespace

ProbeEnd runProbe(const ProbeRequest& request, std::chrono::milliseconds limit, LibraryLogCapture& log) {
    const ProbeFile report(".report");
    std::vector<std::string> arguments = {kProbeProcessArgument, request.work.kind, report.name(), echoLevelWord(log)};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    const navu::tools::ChildProcessEnd child =
        navu::tools::runChildProcess(navu::tools::currentProgramPath(), arguments,
                                     static_cast<unsigned long>(limit.count()), kKeptOutputBytes);
    std::vector<std::uint8_t> bytes = report.content();
    if (child.kind == navu::tools::ChildProcessEnd::Kind::exited && child.exitCode == 0 && !bytes.empty() &&
        bytes.front() == static_cast<std::uint8_t>(kReportMark)) {
        ProbeEnd end;
        bytes.erase(bytes.begin());
        end.kind = ProbeEnd::Kind::reported;
        end.report = std::move(bytes);
        end.output = child.output;
        return end;
    }
    ProbeEnd end = endOfChild(child);
    end.output = child.output;
    return end;
}

std::vector<ProbeEnd> probeEachFile(const ProbeWork& work, const std::vector<std::string>& files,
                                    std::chrono::milliseconds limit, LibraryLogCapture& log,
                                    const std::function<void(std::size_t)>& starting) {
    std::vector<ProbeEnd> ends(files.size());
    for (std::size_t next = 0; next < files.size();) {
        const ProbeFile list(".files");
        {
            std::ofstream stream(list.name(), std::ios::binary | std::ios::trunc);
            for (std::size_t index = next; index < files.size(); ++index) {
                stream << files[index] << '\n';
            }
        }
        const OutputMark mark = randomOutputMark();
        ProbeWatcher watcher(next, mark, limit, ends, starting);
        const navu::tools::ChildProcessEnd child =
            navu::tools::runWatchedChildProcess(navu::tools::currentProgramPath(),
                                                {kProbeProcessArgument, work.kind, kReportStreamWord,
                                                 echoLevelWord(log), kFileListArgument, list.name(), markText(mark),
                                                 std::to_string(next)},
                                                kReportStreamWord, watcher);
        next = watcher.finish(child);
    }
    return ends;
}

int workThroughFileList(const ProbeWork& work, const std::string& reportStream,
                        const std::vector<std::string>& arguments, LibraryLogCapture& log) {
    const int stream = navu::tools::inheritedStreamDescriptor(reportStream);
    const std::optional<OutputMark> mark = arguments.size() == 3 ? markOfText(arguments[1]) : std::nullopt;
    if (stream < 0 || !mark) {
        throw std::invalid_argument("a probe request lacks its report stream, its file list or its mark");
    }
    std::vector<ProbeRequest> requests;
    std::ifstream list(arguments[0], std::ios::binary);
    for (std::string line; std::getline(list, line);) {
        requests.push_back(ProbeRequest{work, {line}});
    }
    const std::vector<unsigned long> threadsAtStart = navu::tools::threadsOfThisProcess();
    const ProbeSide side{[](const std::uint8_t* bytes, std::size_t size) { return writeAll(1, bytes, size); },
                         [stream](const std::vector<std::uint8_t>& framed) {
                             return writeAll(stream, framed.data(), framed.size());
                         },
                         // A thread the file started, or its library still mapped.
                         [&threadsAtStart](const std::string& path) {
                             const std::vector<unsigned long> threads = navu::tools::threadsOfThisProcess();
                             return !threads.empty() && threads == threadsAtStart &&
                                    !navu::tools::isLibraryResident(path);
                         }};
    return workThroughRequests(requests, std::stoul(arguments[2]), log, *mark, side);
}

}  // namespace navu::cli
