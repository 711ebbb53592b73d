#include "tools/probe/ProbeStreams.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <random>
#include <utility>

#include "tools/probe/ProbeWork.h"

namespace navu::cli {

namespace {

constexpr std::size_t kKeptOutputBytes = 4096;
constexpr std::uint8_t kReportMark = 'R';
constexpr std::size_t kReportHeaderBytes = 10;
constexpr std::uint8_t kEndsAfterReport = 1;
// Each read of the report stream asks for at least this much, so that one
// read takes the many small reports a fast probe sent since the last.
constexpr std::size_t kReportReadBytes = 64u << 10;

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

}  // namespace

OutputMark randomOutputMark() {
    std::random_device random;
    OutputMark mark;
    for (std::uint8_t& byte : mark) {
        // No line end: a text stream on Windows would write it otherwise.
        do {
            byte = static_cast<std::uint8_t>(random());
        } while (byte == '\n' || byte == '\r');
    }
    return mark;
}

std::vector<std::uint8_t> framedReport(std::size_t index, const std::vector<std::uint8_t>& report, bool endsAfter) {
    std::vector<std::uint8_t> framed(kReportHeaderBytes + report.size());
    framed[0] = kReportMark;
    framed[1] = endsAfter ? kEndsAfterReport : 0;
    putNumber(framed.data() + 2, static_cast<std::uint32_t>(index));
    putNumber(framed.data() + 6, static_cast<std::uint32_t>(report.size()));
    std::copy(report.begin(), report.end(), framed.begin() + kReportHeaderBytes);
    return framed;
}

ProbeStreams::ProbeStreams(std::size_t firstIndex, const OutputMark& mark)
    : expectedIndex(firstIndex), markedIndex(firstIndex), outputMark(mark) {}

std::size_t ProbeStreams::reportBytesWanted() {
    if (broken || !headerFits() || pendingBytes() >= completeReportBytes()) {
        return 0;
    }
    const std::size_t missing = pendingBytes() < kReportHeaderBytes ? kReportHeaderBytes - pendingBytes()
                                                                    : completeReportBytes() - pendingBytes();
    return std::max(missing, kReportReadBytes);
}

void ProbeStreams::addReportBytes(const std::uint8_t* bytes, std::size_t size) {
    if (broken) {
        return;
    }
    if (taken > 0) {
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
        taken = 0;
    }
    pending.insert(pending.end(), bytes, bytes + size);
    headerFits();
}

// Whether the bytes at hand begin as the report of the file expected. A
// report that does not, or claims more than the largest, breaks the stream:
// nothing after it is taken.
bool ProbeStreams::headerFits() {
    if (broken) {
        return false;
    }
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

std::size_t ProbeStreams::completeReportBytes() const {
    return pendingBytes() < kReportHeaderBytes ? SIZE_MAX : kReportHeaderBytes + numberAt(pending.data() + taken + 6);
}

std::optional<ProbeEnd> ProbeStreams::takeReport(bool& endsAfter) {
    if (!headerFits() || pendingBytes() < completeReportBytes()) {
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

void ProbeStreams::failWith(std::string description) {
    broken.emplace();
    broken->description = std::move(description);
    pending.clear();
    taken = 0;
}

// Splits the output at the marks, keeping the first bytes of each file's
// output and dropping the rest, so that a probe that writes without end
// never fills the tool's memory.
void ProbeStreams::addOutputBytes(const std::uint8_t* bytes, std::size_t size) {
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
        from = at + outputMark.size();
    }
    // The last bytes may begin a mark that the next read completes.
    const std::size_t left = unscanned.size() - from;
    const std::size_t held = std::min(left, outputMark.size() - 1);
    keep(unscanned.data() + from, left - held);
    unscanned.erase(unscanned.begin(), unscanned.end() - static_cast<std::ptrdiff_t>(held));
}

void ProbeStreams::outputEnded() {
    keep(unscanned.data(), unscanned.size());
    unscanned.clear();
}

std::string ProbeStreams::takeOutput(std::size_t index) {
    const auto marked = markedOutputs.find(index);
    std::string output;
    if (marked != markedOutputs.end()) {
        output = std::move(marked->second);
        markedOutputs.erase(marked);
    } else if (markedIndex == index) {
        output.assign(current.begin(), current.end());
        current.clear();
    }
    return output;
}

void ProbeStreams::keep(const std::uint8_t* bytes, std::size_t size) {
    const std::size_t room = kKeptOutputBytes > current.size() ? kKeptOutputBytes - current.size() : 0;
    current.insert(current.end(), bytes, bytes + std::min(room, size));
}

int workThroughRequests(const std::vector<ProbeRequest>& requests, std::size_t firstIndex, LibraryLogCapture& log,
                        const OutputMark& mark, const ProbeSide& side) {
    for (std::size_t offset = 0; offset < requests.size(); ++offset) {
        std::vector<std::uint8_t> report;
        try {
            report = doProbeWork(requests[offset], log);
        } catch (...) {
            std::fflush(nullptr);
            return 1;
        }
        // What the file printed is in the output before its report arrives,
        // so the tool charges it to this file.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        const bool last = offset + 1 == requests.size();
        // A file that closed the output leaves the next file's output nowhere to go.
        const bool marked = side.writeOutput(mark.data(), mark.size());
        const std::vector<std::string>& arguments = requests[offset].arguments;
        const bool clean = last || (marked && !arguments.empty() && side.leftNothingBehind(arguments.front()));
        if (!side.sendReport(framedReport(firstIndex + offset, report, !clean)) || !clean) {
            break;
        }
    }
    return 0;
}

}  // namespace navu::cli
