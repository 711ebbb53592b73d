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
#include "tools/probe/ProbeWork.h"
#include "tools/probe/ReportDocument.h"

namespace navu::cli {

namespace {

constexpr std::size_t kKeptOutputBytes = 4096;
constexpr int kPollMilliseconds = 20;
// Read from the output at most this much before the time limit is looked at
// again: a probe that writes without pause must not keep the tool from it.
constexpr std::size_t kLargestOutputRead = 1u << 20;
// Each read of the report channel asks for at least this much, so that one
// read takes the many small reports a fast probe sent since the last.
constexpr std::size_t kChannelReadBytes = 64u << 10;
// A report travels as its mark, its flags, the index of its file and its
// length (4 bytes each, least significant first) and its bytes.
constexpr std::uint8_t kReportMark = 'R';
constexpr std::size_t kReportHeaderBytes = 10;
// The probe ends after this report: its file left something behind.
constexpr std::uint8_t kEndsAfterReport = 1;
// The bytes a probe writes to its output after each file, so that the tool
// tells each file's output from the next one's: random for each probe, so
// that no plugin writes them by chance.
constexpr std::size_t kOutputMarkBytes = 16;
using OutputMark = std::array<std::uint8_t, kOutputMarkBytes>;

OutputMark randomOutputMark() {
    std::random_device random;
    OutputMark mark;
    for (std::uint8_t& byte : mark) {
        byte = static_cast<std::uint8_t>(random());
    }
    return mark;
}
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

void putNumber(std::uint8_t* into, std::uint32_t number) {
    for (int byte = 0; byte < 4; ++byte) {
        into[byte] = static_cast<std::uint8_t>(number >> (8 * byte));
    }
}

std::uint32_t numberAt(const std::uint8_t* bytes) {
    std::uint32_t number = 0;
    for (int byte = 3; byte >= 0; --byte) {
        number = number << 8 | bytes[byte];
    }
    return number;
}

bool sendReport(int channel, std::size_t index, const std::vector<std::uint8_t>& report, std::uint8_t flags) {
    std::uint8_t header[kReportHeaderBytes] = {kReportMark, flags};
    putNumber(header + 2, static_cast<std::uint32_t>(index));
    putNumber(header + 6, static_cast<std::uint32_t>(report.size()));
    return writeAll(channel, header, sizeof header) && writeAll(channel, report.data(), report.size());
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
    for (std::size_t index = first; index < end; ++index) {
        std::vector<std::uint8_t> report;
        try {
            const ProbeRequest request{work, oneFile ? std::vector<std::string>{files[index]} : files};
            report = doProbeWork(request, log);
        } catch (...) {
            std::fflush(nullptr);
            ::_exit(1);
        }
        // What the file printed is in the output pipe before its report
        // arrives, so the tool charges it to this file.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        const bool last = index + 1 == end;
        // A file that closed the output leaves the next file's output nowhere to go.
        const bool marked = writeAll(STDOUT_FILENO, outputMark.data(), outputMark.size());
        const bool clean = last || (marked && leftNothingBehind(files[index]));
        if (!sendReport(channel, index, report, clean ? 0 : kEndsAfterReport) || last || !clean) {
            break;
        }
    }
    // Neither the tool's buffered output nor its static objects belong to the probe.
    ::_exit(0);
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
        : pid(pid),
          channel(std::move(channel)),
          output(std::move(output)),
          expectedIndex(firstIndex),
          markedIndex(firstIndex),
          outputMark(mark) {}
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
        if (std::optional<ProbeEnd> report = takeReport(endsAfter)) {
            return report;
        }
        if (failure) {
            end();
            return std::move(*failure);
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
        for (int round = 0; round < kLargestSweepRounds && markedIndex <= index && outputOpen; ++round) {
            outputReadable = true;
            if (!readOutput()) {
                break;
            }
        }
        const auto marked = markedOutputs.find(index);
        std::string taken;
        if (marked != markedOutputs.end()) {
            taken = std::move(marked->second);
            markedOutputs.erase(marked);
        } else if (markedIndex == index) {
            taken.assign(current.begin(), current.end());
            current.clear();
        }
        return taken;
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
    // Whether the bytes at hand begin as the report of the file expected.
    // A report that does not, or claims more than the largest, ends the
    // probe: the tool stops reading there, whatever follows.
    bool headerFits() {
        if (pendingBytes() < kReportHeaderBytes) {
            return true;
        }
        const std::uint8_t* header = pending.data() + taken;
        if (header[0] != kReportMark || numberAt(header + 2) != expectedIndex) {
            failWith("its report cannot be read: it does not begin as its report does");
            return false;
        }
        if (numberAt(header + 6) > kLargestReportBytes) {
            failWith("its report cannot be read: it is larger than " + std::to_string(kLargestReportBytes) + " bytes");
            return false;
        }
        return true;
    }

    std::size_t pendingBytes() const { return pending.size() - taken; }

    std::size_t completeReportBytes() const {
        return pendingBytes() < kReportHeaderBytes ? SIZE_MAX
                                                   : kReportHeaderBytes + numberAt(pending.data() + taken + 6);
    }

    std::optional<ProbeEnd> takeReport(bool& endsAfter) {
        if (failure || !headerFits() || pendingBytes() < completeReportBytes()) {
            return std::nullopt;
        }
        const auto reportStart = pending.begin() + static_cast<std::ptrdiff_t>(taken);
        ProbeEnd reported;
        reported.kind = ProbeEnd::Kind::reported;
        endsAfter = (reportStart[1] & kEndsAfterReport) != 0;
        taken += completeReportBytes();
        reported.report.assign(reportStart + kReportHeaderBytes, pending.begin() + static_cast<std::ptrdiff_t>(taken));
        if (taken == pending.size()) {
            pending.clear();
            taken = 0;
        }
        ++expectedIndex;
        return reported;
    }

    void failWith(std::string description) {
        if (!failure) {
            failure.emplace();
            failure->description = std::move(description);
        }
    }

    // Reads while the next report is incomplete, as much as is there up to
    // its end and a little beyond, so that one read takes many small
    // reports: the tool never holds more than one largest report and a
    // buffer's worth.
    void readChannel() {
        while (channelOpen && channelReadable && !failure && headerFits() && pendingBytes() < completeReportBytes()) {
            if (taken > 0) {
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
                taken = 0;
            }
            const std::size_t missing = pendingBytes() < kReportHeaderBytes ? kReportHeaderBytes - pendingBytes()
                                                                            : completeReportBytes() - pendingBytes();
            const std::size_t wanted = std::max(missing, kChannelReadBytes);
            const std::size_t had = pending.size();
            pending.resize(had + wanted);
            const ssize_t count = ::recv(channel.get(), pending.data() + had, wanted, MSG_DONTWAIT);
            pending.resize(had + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
            if (count > 0) {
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
                takeOutputBytes(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            outputReadable = false;
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                outputOpen = false;
                // What waited for more of a mark was output after all.
                keep(unscanned.data(), unscanned.size());
                unscanned.clear();
            }
        }
        return readAny;
    }

    // Splits the output at the marks, keeping the first bytes of each
    // file's output and dropping the rest, so that a probe that writes
    // without end never fills the tool's memory.
    void takeOutputBytes(const std::uint8_t* bytes, std::size_t size) {
        unscanned.insert(unscanned.end(), bytes, bytes + size);
        std::size_t from = 0;
        for (;;) {
            const auto found = std::search(unscanned.begin() + static_cast<std::ptrdiff_t>(from), unscanned.end(),
                                           outputMark.begin(), outputMark.end());
            if (found == unscanned.end()) {
                break;
            }
            const std::size_t at = static_cast<std::size_t>(found - unscanned.begin());
            keep(unscanned.data() + from, at - from);
            markedOutputs[markedIndex++] = std::string(current.begin(), current.end());
            current.clear();
            from = at + kOutputMarkBytes;
        }
        // The last bytes may begin a mark that the next read completes.
        const std::size_t left = unscanned.size() - from;
        const std::size_t held = std::min(left, kOutputMarkBytes - 1);
        keep(unscanned.data() + from, left - held);
        unscanned.erase(unscanned.begin(), unscanned.end() - static_cast<std::ptrdiff_t>(held));
    }

    void keep(const std::uint8_t* bytes, std::size_t size) {
        const std::size_t room = kKeptOutputBytes > current.size() ? kKeptOutputBytes - current.size() : 0;
        current.insert(current.end(), bytes, bytes + std::min(room, size));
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
        } else if (waited < 0 && errno != EINTR) {
            failWith(std::string("cannot wait for the probe: ") + std::strerror(errno));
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
    std::size_t expectedIndex;
    // The index of the file whose output is read now, and the outputs of
    // the files before it whose reports have not been taken yet.
    std::size_t markedIndex;
    OutputMark outputMark;
    // What the channel brought that is not taken yet, from `taken` on.
    std::vector<std::uint8_t> pending;
    std::size_t taken = 0;
    std::vector<std::uint8_t> unscanned;
    std::vector<std::uint8_t> current;
    std::map<std::size_t, std::string> markedOutputs;
    std::optional<ProbeEnd> failure;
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
