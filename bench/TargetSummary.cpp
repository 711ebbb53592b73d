/*
 * Keeps a process-wide list of target checks and, once the benchmarks have run, judges their
 * medians against it. Checks are added first, carrying functions that are built here but evaluated
 * only when print hands them the results. A value that is absent travels through these functions
 * as an empty optional or an empty string, and print turns a missing figure into "not run" instead
 * of a miss. Figures, targets and baseline details share one number format.
 */
#include "bench/TargetSummary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace navubench {

namespace {

// A function-local static is built on first use, so namespace-scope constants in other source
// files can register checks whatever the order of static initialization.
std::vector<TargetCheck>& checks() {
    static std::vector<TargetCheck> registered;
    return registered;
}

}  // namespace

// The unit "x" follows its number directly, others after a space. Two decimals are kept for ratios
// and for values below 10, whole numbers otherwise: 1.05 gives "1.05x", 2.5 gives "2.50 ns", 60
// gives "60 ns".
std::string TargetSummary::formatted(double value, const std::string& unit) {
    char text[64];
    if (unit == "x") {
        std::snprintf(text, sizeof text, "%.2f%s", value, unit.c_str());
    } else if (value < 10) {
        std::snprintf(text, sizeof text, "%.2f %s", value, unit.c_str());
    } else {
        std::snprintf(text, sizeof text, "%.0f %s", value, unit.c_str());
    }
    return text;
}

std::function<std::string(const BenchResults&)> TargetSummary::besideBaseline(const std::string& benchmark,
                                                                              const std::string& libraryCounter,
                                                                              const std::string& baselineCounter,
                                                                              const std::string& unit) {
    // Captures copies, because the function runs long after the caller's strings, often
    // temporaries, are gone.
    return [benchmark, libraryCounter, baselineCounter, unit](const BenchResults& results) -> std::string {
        const std::optional<double> library = results.counter(benchmark, libraryCounter);
        const std::optional<double> baseline = results.counter(benchmark, baselineCounter);
        if (!library || !baseline) {
            return std::string();
        }
        return "library " + formatted(*library, unit) + ", baseline " + formatted(*baseline, unit);
    };
}

bool TargetSummary::add(TargetCheck check) {
    checks().push_back(std::move(check));
    return true;
}

std::function<std::optional<double>(const BenchResults&)> TargetSummary::timeRatio(const std::string& numerator,
                                                                                   const std::string& denominator) {
    return [numerator, denominator](const BenchResults& results) -> std::optional<double> {
        const std::optional<double> top = results.timeNs(numerator);
        const std::optional<double> bottom = results.timeNs(denominator);
        // A zero or negative denominator gives no figure, so the check prints as "not run" rather
        // than with an infinite or meaningless ratio.
        if (!top || !bottom || *bottom <= 0) {
            return std::nullopt;
        }
        return *top / *bottom;
    };
}

std::function<std::optional<double>(const BenchResults&)> TargetSummary::counter(const std::string& benchmark,
                                                                                 const std::string& name) {
    return [benchmark, name](const BenchResults& results) { return results.counter(benchmark, name); };
}

std::function<std::string(const BenchResults&)> TargetSummary::perItemBeside(const std::string& benchmark, int items,
                                                                             const std::string& itemName,
                                                                             const std::string& baselineName) {
    return [benchmark, items, itemName, baselineName](const BenchResults& results) -> std::string {
        const std::optional<double> library = results.timeNs(benchmark);
        const std::optional<double> baseline = results.counter(benchmark, "baseline_us");
        if (!library || !baseline) {
            return std::string();
        }
        // The benchmark's time is in nanoseconds while the baseline counter is already in
        // microseconds, so only the first is divided by 1000. With 200 items, 500000 ns becomes
        // 500 us and then 2.50 us per item. `items` must not be zero.
        return "per " + itemName + ": library " + formatted(*library / 1000 / items, "us") + ", " + baselineName + " " +
               formatted(*baseline / items, "us");
    };
}

bool TargetSummary::print(const BenchResults& results, std::ostream& out) {
    // Sorts a copy, leaving the registered order alone. Labels compare as text, so "10 ..." comes
    // before "2 ..."; equal labels keep their order of registration.
    std::vector<TargetCheck> sorted = checks();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TargetCheck& a, const TargetCheck& b) { return a.label < b.label; });
    bool allMet = true;
    out << "\nTargets (medians; ratios are library / baseline unless stated)\n";
    for (const TargetCheck& check : sorted) {
        const std::optional<double> figure = check.figure(results);
        char line[384];
        if (!figure) {
            std::snprintf(line, sizeof line, "  %-92s %10s\n", check.label.c_str(), "not run");
            out << line;
            // Leaves allMet as it is: a filtered run can still succeed on the checks it did
            // measure.
            continue;
        }
        std::string verdict;
        std::string target;
        switch (check.bound) {
            case TargetCheck::Bound::atMost:
                target = "target <= " + formatted(check.target, check.unit);
                // Compares the unrounded figure, so 1.504 against a target of 1.5 prints as 1.50x
                // and still counts as missed.
                verdict = *figure <= check.target ? "met" : "MISSED";
                break;
            case TargetCheck::Bound::atLeast:
                target = "target >= " + formatted(check.target, check.unit);
                verdict = *figure >= check.target ? "met" : "MISSED";
                break;
            // The verdict stays empty, so a figure without a target never affects the result.
            case TargetCheck::Bound::none:
                target = "no target";
                break;
        }
        if (verdict == "MISSED") {
            allMet = false;
        }
        // `detail` is null by default, and calling an empty std::function would throw.
        const std::string detail = check.detail ? check.detail(results) : std::string();
        std::snprintf(line, sizeof line, "  %-92s %10s   %-20s %-6s %s\n", check.label.c_str(),
                      formatted(*figure, check.unit).c_str(), target.c_str(), verdict.c_str(), detail.c_str());
        out << line;
    }
    out << (allMet ? "All targets met.\n" : "Some targets missed.\n");
    return allMet;
}

}  // namespace navubench
