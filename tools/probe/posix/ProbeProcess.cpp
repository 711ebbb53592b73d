#include "tools/probe/ProbeProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "toolkit/LibraryResidence.h"
#include "tools/probe/ProbeStreams.h"
#include "tools/probe/ProbeWork.h"
#include "tools/probe/ReportDocument.h"

namespace navu::cli {

namespace {

constexpr int kPollMilliseconds = 20;
// Read from the output at most this much before the time limit is looked at
// again: a probe that writes without pause must not keep the tool from it.
constexpr std::size_t kLargestOutputRead = 1u << 20;
// Ending what a probe left behind stops after this many rounds; each round
// ends every process the tool inherited since the last.
constexpr int kLargestSweepRounds = 64;

// A descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor(descriptor) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            close();
            descriptor = std::exchange(other.descriptor, -1);
        }
        return *this;
    }

    int get() const { return descriptor; }
    bool valid() const { return descriptor >= 0; }
    void close() {
        if (descriptor >= 0) {
            ::close(descriptor);
            descriptor = -1;
        }
    }

private:
    int descriptor = -1;
};

// Both ends of a pipe or of a socket pair; `first` is the tool's.
struct Channel {
    Descriptor first;
    Descriptor second;
};

std::optional<Channel> makePipe() {
    int ends[2];
    if (::pipe(ends) != 0) {
        return std::nullopt;
    }
    return Channel{Descriptor(ends[0]), Descriptor(ends[1])};
}

// A socket pair, not a pipe, so that the report channel is told from the
// output pipe at a glance.
std::optional<Channel> makeSocketPair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        return std::nullopt;
    }
    return Channel{Descriptor(ends[0]), Descriptor(ends[1])};
}

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(descriptor, bytes + written, size - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// The processes whose parent this process is, as the kernel lists them; none
// where it lists none.
std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    std::error_code error;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error)) {
        std::ifstream list(task->path() / "children");
        for (pid_t pid = 0; list >> pid;) {
            children.push_back(pid);
        }
    }
    return children;
}

// Whether this process still has only its own thread and no process of its
// own, and the library `path` is no longer mapped: whether the next file
// would start as in a new probe. False where the system cannot tell.
bool leftNothingBehind(const std::string& path) {
    std::error_code error;
    std::filesystem::directory_iterator task("/proc/self/task", error);
    if (error || task == std::filesystem::directory_iterator()) {
        return false;
    }
    const std::filesystem::path onlyThread = task->path();
    if (task.increment(error) != std::filesystem::directory_iterator() || error) {
        return false;
    }
    std::ifstream children(onlyThread / "children");
    pid_t child = 0;
    return children.is_open() && !(children >> child) && !navu::tools::isLibraryResident(path);
}

// Ends and reaps every process the tool inherited from the probes it ran:
// as their nearest subreaper it is their parent now. The probes themselves,
// `running`, are not its to end: each probe's own status is taken by the
// probe's own wait, so only what a probe left behind is reaped here.
void endLeftProcesses(const std::vector<pid_t>& running) {
    for (int round = 0; round < kLargestSweepRounds; ++round) {
        std::vector<pid_t> left = childProcesses();
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](pid_t pid) {
                                      return std::find(running.begin(), running.end(), pid) != running.end();
                                  }),
                   left.end());
        if (left.empty()) {
            return;
        }
        for (const pid_t pid : left) {
            ::kill(pid, SIGKILL);
        }
        for (const pid_t pid : left) {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

// The probe's side: does the work for the files from `first` on and, after
// each, marks the end of its output and reports, without waiting for the
// tool: the tool reads the two streams as they come.
[[noreturn]] void runChild(const ProbeWork& work, const std::vector<std::string>& files, std::size_t first,
                           std::size_t end, bool oneFile, LibraryLogCapture& log, int channel, int output, pid_t parent,
                           const OutputMark& outputMark) {
    // A daemon the plugin starts stays in this group, so the tool can end it
    // with the probe.
    ::setpgid(0, 0);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (::getppid() != parent) {
        ::_exit(127);
    }
    // A crash ends the probe with its own signal, whatever handlers the
    // tool's runtime installed, so the tool can name it.
    for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        ::signal(crash, SIG_DFL);
    }
    // A plugin that aborts is a finding, not a reason to leave a core file behind.
    const rlimit noCoreFiles{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCoreFiles);
#ifdef __GLIBC__
    // A plugin that ends the process with exit() ends it with its status
    // and what it printed, but without the tool's exit handlers and static
    // objects, which are not the probe's: the file's end is the same
    // whichever files the probe worked through before it.
    ::on_exit(
        [](int status, void*) {
            std::fflush(nullptr);
            ::_exit(status);
        },
        nullptr);
#endif
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::close(nothing);
    }
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ::close(output);
    std::vector<ProbeRequest> requests;
    if (oneFile) {
        for (std::size_t index = first; index < end; ++index) {
            requests.push_back(ProbeRequest{work, {files[index]}});
        }
    } else {
        requests.push_back(ProbeRequest{work, files});
    }
    const ProbeSide side{[](const std::uint8_t* bytes, std::size_t size) {
                             return writeAll(STDOUT_FILENO, bytes, size);
                         },
                         [channel](const std::vector<std::uint8_t>& framed) {
                             return writeAll(channel, framed.data(), framed.size());
                         },
                         &leftNothingBehind};
    const int status = workThroughRequests(requests, first, log, outputMark, side);
    // Neither the tool's buffered output nor its static objects belong to the probe.
    ::_exit(status);
}

std::string describeSignal(int signal) {
    const char* name = ::strsignal(signal);
    return "signal " + std::to_string(signal) + (name != nullptr ? std::string(", ") + name : std::string());
}

// How a probe that ended before its report ended, from its wait status.
ProbeEnd endOfStatus(int status) {
    ProbeEnd end;
    if (WIFSIGNALED(status)) {
        end.kind = ProbeEnd::Kind::crashed;
        end.code = WTERMSIG(status);
        end.description = describeSignal(end.code);
    } else if (WIFEXITED(status)) {
        end.kind = ProbeEnd::Kind::exited;
        end.code = WEXITSTATUS(status);
        end.description = "exited with status " + std::to_string(end.code);
    } else {
        end.description = "ended without a report";
    }
    return end;
}

// One probe process as the tool sees it, from its start to its end. The tool
// waits for several at once: it polls the descriptors of each and then looks
// at each, which reads what is there without blocking.
class RunningProbe {
public:
    RunningProbe(pid_t pid, Descriptor channel, Descriptor output, std::size_t firstIndex, const OutputMark& mark)
        : pid(pid), channel(std::move(channel)), output(std::move(output)), streams(firstIndex, mark) {}
    ~RunningProbe() { end(); }
    RunningProbe(const RunningProbe&) = delete;
    RunningProbe& operator=(const RunningProbe&) = delete;

    pid_t processId() const { return pid; }

    // The tool's descriptors of this probe, which no other probe may hold.
    void addDescriptors(std::vector<int>& descriptors) const {
        descriptors.push_back(channel.get());
        descriptors.push_back(output.get());
    }

    // The probe's two descriptors to poll. A stream at its end is not polled
    // again: poll would report it at once, for ever.
    void addToPoll(std::vector<pollfd>& descriptors) const {
        descriptors.push_back({channelOpen ? channel.get() : -1, POLLIN, 0});
        descriptors.push_back({outputOpen ? output.get() : -1, POLLIN, 0});
    }

    // Takes what poll said of the two descriptors addToPoll added.
    void polled(const pollfd* descriptors) {
        channelReadable = channelReadable || descriptors[0].revents != 0;
        outputReadable = outputReadable || descriptors[1].revents != 0;
    }

    // Reads what the probe wrote and gives the end of the file expected
    // next, once there is one: its report, how the probe ended before it,
    // or, from `deadline` on, that it did not finish. Several reports may
    // wait in the channel, even after the probe ended: each look takes one.
    std::optional<ProbeEnd> look(std::chrono::steady_clock::time_point now,
                                 std::chrono::steady_clock::time_point deadline, bool& endsAfter) {
        reapWhenDue(now);
        readChannel();
        readOutput();
        if (std::optional<ProbeEnd> report = streams.takeReport(endsAfter)) {
            return report;
        }
        if (const std::optional<ProbeEnd>& failure = waitFailure ? waitFailure : streams.failure()) {
            ProbeEnd failed = *failure;
            end();
            return failed;
        }
        if (exited) {
            ProbeEnd ended = endOfStatus(status);
            end();
            return ended;
        }
        if (now >= deadline) {
            end();
            ProbeEnd timedOut;
            timedOut.kind = ProbeEnd::Kind::timedOut;
            return timedOut;
        }
        return std::nullopt;
    }

    // What the probe wrote for file `index`: up to its mark, or all since
    // the previous file's mark when it has none (it ended the probe).
    std::string takeOutput(std::size_t index) {
        // Bounded, for a process left behind that writes without end.
        for (int round = 0; round < kLargestSweepRounds && !streams.outputMarked(index) && outputOpen; ++round) {
            outputReadable = true;
            if (!readOutput()) {
                break;
            }
        }
        return streams.takeOutput(index);
    }

    // Ends the probe with its group and reaps it.
    void end() {
        if (pid <= 0) {
            return;
        }
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        if (!exited) {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            exited = true;
        }
        // Whatever the plugin left in the probe's group goes with it.
        ::kill(-pid, SIGKILL);
        pid = -1;
    }

private:
    // Reads while the next report is incomplete, as much as the streams
    // want: the tool never holds more than one largest report and a read's worth.
    void readChannel() {
        std::uint8_t buffer[65536];
        for (std::size_t wanted = 0; channelOpen && channelReadable && (wanted = streams.reportBytesWanted()) > 0;) {
            const ssize_t count = ::recv(channel.get(), buffer, std::min(wanted, sizeof buffer), MSG_DONTWAIT);
            if (count > 0) {
                streams.addReportBytes(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            channelReadable = false;
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                channelOpen = false;
            }
        }
    }

    // Reads what is there, at most a bounded amount; true when it read anything.
    bool readOutput() {
        std::uint8_t buffer[65536];
        bool readAny = false;
        for (std::size_t read = 0; outputOpen && outputReadable && read < kLargestOutputRead;) {
            const ssize_t count = ::read(output.get(), buffer, sizeof buffer);
            if (count > 0) {
                read += static_cast<std::size_t>(count);
                readAny = true;
                streams.addOutputBytes(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            outputReadable = false;
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                outputOpen = false;
                streams.outputEnded();
            }
        }
        return readAny;
    }

    // Asks whether the probe ended once one of its streams is at its end,
    // and else now and then: a process it left behind may hold them open.
    void reapWhenDue(std::chrono::steady_clock::time_point now) {
        if (exited || (channelOpen && outputOpen && now < nextReap)) {
            return;
        }
        nextReap = now + std::chrono::milliseconds(kPollMilliseconds);
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            exited = true;
            // What it wrote before it ended is read before its end is judged.
            channelReadable = true;
            outputReadable = true;
        } else if (waited < 0 && errno != EINTR && !waitFailure) {
            waitFailure.emplace();
            waitFailure->description = std::string("cannot wait for the probe: ") + std::strerror(errno);
        }
    }

    pid_t pid;
    Descriptor channel;
    Descriptor output;
    bool channelOpen = true;
    bool outputOpen = true;
    // Whether a read may find something: poll said so, or no read has found
    // the stream empty since.
    bool channelReadable = true;
    bool outputReadable = true;
    bool exited = false;
    int status = 0;
    std::chrono::steady_clock::time_point nextReap;
    ProbeStreams streams;
    std::optional<ProbeEnd> waitFailure;
};

// Starts a probe for the files from `first` up to `end`; none, with
// `failure` set, when it cannot. `othersDescriptors` are the tool's
// descriptors of the other probes running: the new one closes them, so that
// its plugins can neither read nor write another probe's streams.
std::unique_ptr<RunningProbe> startProbe(const ProbeWork& work, const std::vector<std::string>& files,
                                         std::size_t first, std::size_t end, bool oneFile, LibraryLogCapture& log,
                                         const std::vector<int>& othersDescriptors, ProbeEnd& failure) {
    std::optional<Channel> channel = makeSocketPair();
    std::optional<Channel> output = makePipe();
    if (!channel || !output) {
        failure.description = std::string("cannot create a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const OutputMark mark = randomOutputMark();
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        failure.description = std::string("cannot start a process: ") + std::strerror(errno);
        return nullptr;
    }
    if (child == 0) {
        channel->first.close();
        output->first.close();
        for (const int descriptor : othersDescriptors) {
            ::close(descriptor);
        }
        runChild(work, files, first, end, oneFile, log, channel->second.get(), output->second.get(), parent, mark);
    }
    // Set here as well, so that a kill right after the fork reaches the group.
    ::setpgid(child, child);
    channel->second.close();
    output->second.close();
    ::fcntl(output->first.get(), F_SETFL, O_NONBLOCK);
    return std::make_unique<RunningProbe>(child, std::move(channel->first), std::move(output->first), first, mark);
}

// A run of files, from `next` up to `end`, that one probe after the other
// works through, beside the other runs.
struct ProbeRun {
    std::size_t next;
    std::size_t end;
    std::unique_ptr<RunningProbe> probe;
    std::chrono::steady_clock::time_point deadline;
};

// `count` files in contiguous runs as equal as can be, as many as may run
// side by side.
std::vector<ProbeRun> splitIntoRuns(std::size_t count) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t runs =
        std::max<std::size_t>(1, std::min({kMostProbesSideBySide, processors, count / kFewestFilesPerProbe}));
    std::vector<ProbeRun> split;
    for (std::size_t run = 0, first = 0; run < runs; ++run) {
        const std::size_t end = first + count / runs + (run < count % runs ? 1 : 0);
        split.push_back(ProbeRun{first, end, nullptr, {}});
        first = end;
    }
    return split;
}

// Ends every process the tool inherited from its probes but those of the
// probes still running.
void endLeftProcesses(const std::vector<ProbeRun>& runs) {
    std::vector<pid_t> running;
    for (const ProbeRun& run : runs) {
        if (run.probe) {
            running.push_back(run.probe->processId());
        }
    }
    endLeftProcesses(running);
}

std::vector<int> descriptorsOf(const std::vector<ProbeRun>& runs) {
    std::vector<int> descriptors;
    for (const ProbeRun& run : runs) {
        if (run.probe) {
            run.probe->addDescriptors(descriptors);
        }
    }
    return descriptors;
}

// Takes every file of `run` whose end is there by `now`, starting a new
// probe where one is needed. `ends` receives each file's end.
void advanceRun(ProbeRun& run, std::vector<ProbeRun>& runs, const ProbeWork& work,
                const std::vector<std::string>& files, bool oneFile, std::chrono::milliseconds limit,
                LibraryLogCapture& log, std::vector<ProbeEnd>& ends) {
    while (run.next < run.end) {
        const auto now = std::chrono::steady_clock::now();
        if (!run.probe) {
            run.probe = startProbe(work, files, run.next, run.end, oneFile, log, descriptorsOf(runs), ends[run.next]);
            if (!run.probe) {
                ends[run.next++].output.clear();
                continue;
            }
            run.deadline = now + limit;
        }
        bool endsAfter = false;
        std::optional<ProbeEnd> end = run.probe->look(now, run.deadline, endsAfter);
        if (!end) {
            return;
        }
        end->output = run.probe->takeOutput(run.next);
        if (const std::optional<std::string> fault =
                oneFile && end->kind == ProbeEnd::Kind::reported ? reportFault(end->report) : std::nullopt) {
            // What follows in the channel cannot be trusted to belong to the next file.
            end->kind = ProbeEnd::Kind::failed;
            end->description = "its report cannot be read: " + *fault;
            end->report.clear();
        }
        const bool goOn = end->kind == ProbeEnd::Kind::reported && !endsAfter;
        ends[run.next++] = std::move(*end);
        run.deadline = now + limit;
        if (!goOn || run.next == run.end) {
            run.probe.reset();
            endLeftProcesses(runs);
        }
    }
}

std::vector<ProbeEnd> runProbes(const ProbeWork& work, const std::vector<std::string>& files, bool oneFile,
                                std::chrono::milliseconds limit, LibraryLogCapture& log,
                                const std::function<void(std::size_t)>& starting) {
    const std::size_t count = oneFile ? files.size() : 1;
    std::vector<ProbeEnd> ends(count);
    std::vector<ProbeRun> runs = splitIntoRuns(count);
    std::size_t told = 0;
    std::vector<pollfd> descriptors;
    for (;;) {
        for (ProbeRun& run : runs) {
            advanceRun(run, runs, work, files, oneFile, limit, log, ends);
        }
        // Progress is the first file not finished, the one the rest wait
        // for, and every file before it.
        const auto waitedFor =
            std::find_if(runs.begin(), runs.end(), [](const ProbeRun& run) { return run.next < run.end; });
        const std::size_t firstUnfinished = waitedFor == runs.end() ? count - 1 : waitedFor->next;
        for (; starting && told <= firstUnfinished && told < count; ++told) {
            starting(told);
        }
        if (waitedFor == runs.end()) {
            return ends;
        }
        descriptors.clear();
        auto nearest = std::chrono::steady_clock::time_point::max();
        for (const ProbeRun& run : runs) {
            if (run.probe) {
                run.probe->addToPoll(descriptors);
                nearest = std::min(nearest, run.deadline);
            }
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nearest - std::chrono::steady_clock::now()).count() +
            1;
        ::poll(descriptors.data(), descriptors.size(),
               static_cast<int>(std::clamp<long long>(wait, 0, kPollMilliseconds)));
        std::size_t polled = 0;
        for (ProbeRun& run : runs) {
            if (run.probe) {
                run.probe->polled(descriptors.data() + polled);
                polled += 2;
            }
        }
    }
}

}  // namespace

ProbeEnd runProbe(const ProbeRequest& request, std::chrono::milliseconds limit, LibraryLogCapture& log) {
    return std::move(runProbes(request.work, request.arguments, false, limit, log, nullptr).front());
}

std::vector<ProbeEnd> probeEachFile(const ProbeWork& work, const std::vector<std::string>& files,
                                    std::chrono::milliseconds limit, LibraryLogCapture& log,
                                    const std::function<void(std::size_t)>& starting) {
    return runProbes(work, files, true, limit, log, starting);
}

}  // namespace navu::cli
