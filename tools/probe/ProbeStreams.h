#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/probe/ProbeProcess.h"

namespace navu::cli {

class LibraryLogCapture;

// The bytes a probe writes to its output after each file, so that the tool
// tells each file's output from the next one's: random for each probe, so
// that no plugin writes them by chance.
using OutputMark = std::array<std::uint8_t, 16>;

OutputMark randomOutputMark();

// A file's report as a probe sends it to the tool: a mark, its flags, the
// index of its file and its length (4 bytes each, least significant
// first), then the report. `endsAfter`: the probe ends after this report.
std::vector<std::uint8_t> framedReport(std::size_t index, const std::vector<std::uint8_t>& report, bool endsAfter);

// What one probe sends the tool, taken apart as it arrives: the framed
// reports of its files, from `firstIndex` on, and its output, split at its
// mark. Bounded: a report that does not begin as the next file's does or
// claims more than kLargestReportBytes is a failure, after which nothing
// more of the report stream is taken; each file keeps the first few
// kilobytes of its output.
class ProbeStreams {
public:
    ProbeStreams(std::size_t firstIndex, const OutputMark& mark);

    // How many bytes of the report stream to read now, at least: none while
    // a whole report waits to be taken or after a failure.
    std::size_t reportBytesWanted();
    void addReportBytes(const std::uint8_t* bytes, std::size_t size);
    // The next file's report, once it is whole; `endsAfter` tells whether
    // the probe ends after it.
    std::optional<ProbeEnd> takeReport(bool& endsAfter);
    // Why the report stream cannot be read on, once it cannot.
    const std::optional<ProbeEnd>& failure() const { return broken; }

    void addOutputBytes(const std::uint8_t* bytes, std::size_t size);
    // The output is at its end: what waited for more of a mark is output.
    void outputEnded();
    // Whether the output of file `index` is complete: its mark arrived.
    bool outputMarked(std::size_t index) const { return markedIndex > index; }
    // What the probe wrote for file `index`: up to its mark, or all since
    // the previous file's mark when it has none (it ended the probe).
    std::string takeOutput(std::size_t index);

private:
    bool headerFits();
    std::size_t pendingBytes() const { return pending.size() - taken; }
    std::size_t completeReportBytes() const;
    void failWith(std::string description);
    void keep(const std::uint8_t* bytes, std::size_t size);

    std::size_t expectedIndex;
    std::size_t markedIndex;
    OutputMark outputMark;
    // What the report stream brought that is not taken yet, from `taken` on.
    std::vector<std::uint8_t> pending;
    std::size_t taken = 0;
    std::optional<ProbeEnd> broken;
    std::vector<std::uint8_t> unscanned;
    std::vector<std::uint8_t> current;
    std::map<std::size_t, std::string> markedOutputs;
};

// What a probe needs of its system to work through files: how it writes to
// its own output (the file descriptor's level, as plugins write to it), how
// it sends a framed report to the tool, and whether the next file would
// start as in a new probe after the file at `path`.
struct ProbeSide {
    std::function<bool(const std::uint8_t* bytes, std::size_t size)> writeOutput;
    std::function<bool(const std::vector<std::uint8_t>& framed)> sendReport;
    std::function<bool(const std::string& path)> leftNothingBehind;
};

// The probe's side of probeEachFile: does each of `requests` in order, the
// first being the file of index `firstIndex`; after each it writes `mark`
// to its output and sends the report, without waiting for the tool. It
// stops after the last, after a request that left something behind (its
// report says so) and when a report cannot be sent. Returns the probe's
// exit status: 0, or 1 when a request's work threw.
int workThroughRequests(const std::vector<ProbeRequest>& requests, std::size_t firstIndex, LibraryLogCapture& log,
                        const OutputMark& mark, const ProbeSide& side);

}  // namespace navu::cli
