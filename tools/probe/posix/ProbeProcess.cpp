#include "tools/probe/ProbeProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "tools/probe/ProbeWork.h"

namespace navu::cli {

namespace {

constexpr std::size_t kKeptOutputBytes = 4096;
constexpr int kPollMilliseconds = 20;
constexpr std::uint8_t kReportMark = 'R';

// Both ends of a pipe, closed when it goes.
class Pipe {
public:
    Pipe() {
        if (::pipe(ends) != 0) {
            ends[0] = ends[1] = -1;
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool valid() const { return ends[0] >= 0; }
    int readEnd() const { return ends[0]; }
    int writeEnd() const { return ends[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int index) {
        if (ends[index] >= 0) {
            ::close(ends[index]);
            ends[index] = -1;
        }
    }

    int ends[2];
};

void writeAll(int descriptor, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

[[noreturn]] void runChild(const ProbeRequest& request, LibraryLogCapture& log, int report, int output, pid_t parent) {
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
    int status = 0;
    try {
        std::vector<std::uint8_t> bytes = doProbeWork(request, log);
        // The mark tells a finished report, even an empty one, from none.
        bytes.insert(bytes.begin(), kReportMark);
        writeAll(report, bytes);
    } catch (...) {
        status = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Neither the tool's buffered output nor its static objects belong to the probe.
    ::_exit(status);
}

// Reads what is there without waiting; false once the writers are gone.
bool drain(int descriptor, std::vector<std::uint8_t>& into, std::size_t limit) {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            const std::size_t room = limit > into.size() ? limit - into.size() : 0;
            into.insert(into.end(), buffer, buffer + std::min(room, static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

std::string describeSignal(int signal) {
    const char* name = ::strsignal(signal);
    return "signal " + std::to_string(signal) + (name != nullptr ? std::string(", ") + name : std::string());
}

}  // namespace

ProbeEnd runProbe(const ProbeRequest& request, std::chrono::milliseconds limit, LibraryLogCapture& log) {
    ProbeEnd end;
    Pipe report;
    Pipe output;
    if (!report.valid() || !output.valid()) {
        end.description = std::string("cannot create a pipe: ") + std::strerror(errno);
        return end;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        end.description = std::string("cannot start a process: ") + std::strerror(errno);
        return end;
    }
    if (child == 0) {
        report.closeRead();
        output.closeRead();
        runChild(request, log, report.writeEnd(), output.writeEnd(), parent);
    }
    // Set here as well, so that a kill right after the fork reaches the group.
    ::setpgid(child, child);
    report.closeWrite();
    output.closeWrite();
    ::fcntl(report.readEnd(), F_SETFL, O_NONBLOCK);
    ::fcntl(output.readEnd(), F_SETFL, O_NONBLOCK);

    std::vector<std::uint8_t> captured;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool exited = false;
    bool timedOut = false;
    // The probe's exit decides, not the end of its pipes: a process the
    // plugin left behind may hold them open for ever.
    while (!exited) {
        pollfd descriptors[2] = {{report.readEnd(), POLLIN, 0}, {output.readEnd(), POLLIN, 0}};
        ::poll(descriptors, 2, kPollMilliseconds);
        drain(report.readEnd(), end.report, SIZE_MAX);
        drain(output.readEnd(), captured, kKeptOutputBytes);
        const pid_t waited = ::waitpid(child, &status, WNOHANG);
        if (waited == child) {
            exited = true;
        } else if (waited < 0 && errno != EINTR) {
            break;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            exited = true;
        }
    }
    drain(report.readEnd(), end.report, SIZE_MAX);
    drain(output.readEnd(), captured, kKeptOutputBytes);
    // Whatever the plugin left in the probe's group goes with it.
    ::kill(-child, SIGKILL);
    end.output.assign(captured.begin(), captured.end());

    if (timedOut) {
        end.kind = ProbeEnd::Kind::timedOut;
        end.report.clear();
    } else if (WIFSIGNALED(status)) {
        end.kind = ProbeEnd::Kind::crashed;
        end.code = WTERMSIG(status);
        end.description = describeSignal(end.code);
        end.report.clear();
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !end.report.empty() &&
               end.report.front() == kReportMark) {
        end.kind = ProbeEnd::Kind::reported;
        end.report.erase(end.report.begin());
    } else if (WIFEXITED(status)) {
        end.kind = ProbeEnd::Kind::exited;
        end.code = WEXITSTATUS(status);
        end.description = "exited with status " + std::to_string(end.code);
        end.report.clear();
    } else {
        end.description = "ended without a report";
        end.report.clear();
    }
    return end;
}

}  // namespace navu::cli
