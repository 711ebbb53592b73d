/*
 * Runs a probe in a forked child, so that a plugin that crashes or exits does not take the tool
 * with it. The child sends its facts as CBOR through a pipe and leaves with status 0. The parent
 * reads to the end of the pipe, waits for the child and decodes the report; if that is not
 * possible, it returns facts that hold only a description of how the child ended.
 */
#include "tools/ProbeIsolation.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/ToolError.h"

namespace navu::tool {

namespace {

// A write may take only part of the bytes, so this goes on from where the last one stopped. On an
// error it gives up silently, which leaves the parent with a shortened report.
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

std::vector<std::uint8_t> readAll(int descriptor) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that every write end is closed; a read error also ends the loop, with the
        // bytes received so far.
        if (count <= 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

[[noreturn]] void runChild(const std::function<ProbeFacts()>& probe, int output) {
    // A plugin that aborts is a finding, not a reason to leave a core file behind.
    const rlimit noCoreFiles{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCoreFiles);
    // What a plugin prints must not end up in the report, which may be JSON.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    int status = 0;
    try {
        // CBOR keeps the plugin's texts byte for byte, whatever their encoding.
        writeAll(output, nlohmann::json::to_cbor(nlohmann::json(probe())));
    } catch (...) {
        // An exception from the probe itself reaches the parent only as "the process exited with
        // status 1".
        status = 1;
    }
    std::fflush(stderr);
    // Neither the parent's buffered output nor its static objects belong to the child.
    ::_exit(status);
}

std::string describeEnd(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return "signal " + std::to_string(signal) + (name != nullptr ? std::string(", ") + name : std::string());
    }
    if (WIFEXITED(status)) {
        return "the process exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return "the process ended without a report";
}

}  // namespace

ProbeFacts runIsolated(const std::function<ProbeFacts()>& probe) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw ToolError(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    // The child gets a copy of all unwritten buffers. Flushing first keeps that text from being
    // printed by both processes.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        throw ToolError(std::string("cannot start a process: ") + std::strerror(errno));
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        runChild(probe, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    // Reading comes before waiting: a child with a report larger than the pipe holds would block
    // in write while the parent waited for its end. The parent's own write end is closed above, or
    // the read would never see the end.
    const std::vector<std::uint8_t> report = readAll(pipeEnds[0]);
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A plugin that calls exit(0) leaves an empty report and falls through to "the process exited
    // with status 0".
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty()) {
        try {
            return nlohmann::json::from_cbor(report).get<ProbeFacts>();
        } catch (const std::exception&) {
        }
    }
    ProbeFacts facts;
    facts.crash = describeEnd(status);
    return facts;
}

}  // namespace navu::tool
