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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <system_error>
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
    std::size_t threads = 0;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error)) {
        ++threads;
    }
    return !error && threads == 1 && childProcesses().empty() && !navu::tools::isLibraryResident(path);
}

// Ends and reaps every process the tool inherited from the probes it ran:
// as their nearest subreaper it is their parent now. A probe's own status is
// taken before this runs, so only what a probe left behind is reaped here.
void endLeftProcesses() {
    for (int round = 0; round < kLargestSweepRounds; ++round) {
        const std::vector<pid_t> left = childProcesses();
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
                           bool oneFile, LibraryLogCapture& log, int channel, int output, pid_t parent,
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
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::close(nothing);
    }
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ::close(output);
    for (std::size_t index = first; index < files.size(); ++index) {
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
        const bool last = !oneFile || index + 1 == files.size();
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

// One probe process as the tool sees it, from its start to its end.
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

    // Waits at most until `deadline` for the next report, keeping what the
    // probe writes; gives the report, or how the probe ended.
    ProbeEnd awaitReport(std::chrono::steady_clock::time_point deadline, bool& endsAfter) {
        for (;;) {
            // The probe runs ahead of the tool: its next reports may wait in
            // the channel even after it ended.
            readChannel();
            if (std::optional<ProbeEnd> report = takeReport(endsAfter)) {
                return std::move(*report);
            }
            if (failure) {
                end();
                return std::move(*failure);
            }
            const auto now = std::chrono::steady_clock::now();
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
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            // A stream at its end is not polled again: poll would report it at once, for ever.
            pollfd descriptors[2] = {{channelOpen ? channel.get() : -1, POLLIN, 0},
                                     {outputOpen ? output.get() : -1, POLLIN, 0}};
            ::poll(descriptors, 2, static_cast<int>(std::min<long long>(wait, kPollMilliseconds)));
            readChannel();
            readOutput();
            reap();
        }
    }

    // What the probe wrote for file `index`: up to its mark, or all since
    // the previous file's mark when it has none (it ended the probe).
    std::string takeOutput(std::size_t index) {
        // Bounded, for a process left behind that writes without end.
        for (int round = 0; round < kLargestSweepRounds && markedIndex <= index && outputOpen && readOutput();
             ++round) {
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

    // Ends the probe with its group and whatever it left behind, and reaps it.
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
        endLeftProcesses();
    }

private:
    // Whether the bytes at hand begin as the report of the file expected.
    // A report that does not, or claims more than the largest, ends the
    // probe: the tool stops reading there, whatever follows.
    bool headerFits() {
        if (pending.size() < kReportHeaderBytes) {
            return true;
        }
        if (pending[0] != kReportMark || numberAt(pending.data() + 2) != expectedIndex) {
            failWith("its report cannot be read: it does not begin as its report does");
            return false;
        }
        if (numberAt(pending.data() + 6) > kLargestReportBytes) {
            failWith("its report cannot be read: it is larger than " + std::to_string(kLargestReportBytes) + " bytes");
            return false;
        }
        return true;
    }

    std::size_t completeReportBytes() const {
        return pending.size() < kReportHeaderBytes ? SIZE_MAX : kReportHeaderBytes + numberAt(pending.data() + 6);
    }

    std::optional<ProbeEnd> takeReport(bool& endsAfter) {
        if (failure || !headerFits() || pending.size() < completeReportBytes()) {
            return std::nullopt;
        }
        const std::size_t size = completeReportBytes();
        ProbeEnd reported;
        reported.kind = ProbeEnd::Kind::reported;
        endsAfter = (pending[1] & kEndsAfterReport) != 0;
        const auto reportEnd = pending.begin() + static_cast<std::ptrdiff_t>(size);
        reported.report.assign(pending.begin() + kReportHeaderBytes, reportEnd);
        pending.erase(pending.begin(), reportEnd);
        ++expectedIndex;
        return reported;
    }

    void failWith(std::string description) {
        if (!failure) {
            failure.emplace();
            failure->description = std::move(description);
        }
    }

    // Reads what is there up to the end of the next report, never further.
    void readChannel() {
        std::uint8_t buffer[65536];
        while (channelOpen && !failure && headerFits()) {
            const std::size_t wanted =
                std::min(sizeof buffer, pending.size() < kReportHeaderBytes ? kReportHeaderBytes - pending.size()
                                                                            : completeReportBytes() - pending.size());
            if (wanted == 0) {
                return;
            }
            const ssize_t count = ::recv(channel.get(), buffer, wanted, MSG_DONTWAIT);
            if (count > 0) {
                pending.insert(pending.end(), buffer, buffer + count);
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                channelOpen = false;
            }
            return;
        }
    }

    // Reads what is there, at most a bounded amount; true when it read anything.
    bool readOutput() {
        std::uint8_t buffer[65536];
        bool readAny = false;
        for (std::size_t read = 0; outputOpen && read < kLargestOutputRead;) {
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
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                outputOpen = false;
                // What waited for more of a mark was output after all.
                keep(unscanned.data(), unscanned.size());
                unscanned.clear();
            }
            break;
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

    void reap() {
        if (exited) {
            return;
        }
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            exited = true;
            // What it wrote before it ended is read before its end is judged.
            readChannel();
            readOutput();
        } else if (waited < 0 && errno != EINTR) {
            failWith(std::string("cannot wait for the probe: ") + std::strerror(errno));
        }
    }

    pid_t pid;
    Descriptor channel;
    Descriptor output;
    bool channelOpen = true;
    bool outputOpen = true;
    bool exited = false;
    int status = 0;
    std::size_t expectedIndex;
    // The index of the file whose output is read now, and the outputs of
    // the files before it whose reports have not been taken yet.
    std::size_t markedIndex;
    OutputMark outputMark;
    std::vector<std::uint8_t> pending;
    std::vector<std::uint8_t> unscanned;
    std::vector<std::uint8_t> current;
    std::map<std::size_t, std::string> markedOutputs;
    std::optional<ProbeEnd> failure;
};

// Starts a probe for the files from `first` on; none, with `failure` set,
// when it cannot.
std::unique_ptr<RunningProbe> startProbe(const ProbeWork& work, const std::vector<std::string>& files,
                                         std::size_t first, bool oneFile, LibraryLogCapture& log, ProbeEnd& failure) {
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
        runChild(work, files, first, oneFile, log, channel->second.get(), output->second.get(), parent, mark);
    }
    // Set here as well, so that a kill right after the fork reaches the group.
    ::setpgid(child, child);
    channel->second.close();
    output->second.close();
    ::fcntl(output->first.get(), F_SETFL, O_NONBLOCK);
    return std::make_unique<RunningProbe>(child, std::move(channel->first), std::move(output->first), first, mark);
}

std::vector<ProbeEnd> runProbes(const ProbeWork& work, const std::vector<std::string>& files, bool oneFile,
                                std::chrono::milliseconds limit, LibraryLogCapture& log,
                                const std::function<void(std::size_t)>& starting) {
    const std::size_t count = oneFile ? files.size() : 1;
    std::vector<ProbeEnd> ends(count);
    std::size_t next = 0;
    while (next < count) {
        std::unique_ptr<RunningProbe> probe = startProbe(work, files, next, oneFile, log, ends[next]);
        if (!probe) {
            ends[next].output.clear();
            ++next;
            continue;
        }
        for (bool goOn = true; goOn && next < count; ++next) {
            if (starting) {
                starting(next);
            }
            bool endsAfter = false;
            ProbeEnd end = probe->awaitReport(std::chrono::steady_clock::now() + limit, endsAfter);
            end.output = probe->takeOutput(next);
            if (const std::optional<std::string> fault =
                    oneFile && end.kind == ProbeEnd::Kind::reported ? reportFault(end.report) : std::nullopt) {
                // What follows in the channel cannot be trusted to belong to the next file.
                probe->end();
                end.kind = ProbeEnd::Kind::failed;
                end.description = "its report cannot be read: " + *fault;
                end.report.clear();
            }
            goOn = end.kind == ProbeEnd::Kind::reported && !endsAfter && next + 1 < count;
            ends[next] = std::move(end);
        }
    }
    return ends;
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
