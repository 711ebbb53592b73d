#pragma once

#include <map>
#include <optional>
#include <string>

namespace navubench {

// The medians of one run of the benchmarks, by benchmark name: the real time
// per iteration in nanoseconds and every user counter.
class BenchResults {
public:
    void setTime(const std::string& benchmark, double nanoseconds);
    void setCounter(const std::string& benchmark, const std::string& counter, double value);

    // Empty when the benchmark did not run (filtered out, or it failed).
    std::optional<double> timeNs(const std::string& benchmark) const;
    std::optional<double> counter(const std::string& benchmark, const std::string& counter) const;

private:
    std::map<std::string, double> times;
    std::map<std::string, std::map<std::string, double>> counters;
};

}  // namespace navubench
