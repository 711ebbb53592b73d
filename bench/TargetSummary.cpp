#include "bench/TargetSummary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace navubench {

namespace {

std::vector<TargetCheck>& checks() {
    static std::vector<TargetCheck> registered;
    return registered;
}

std::string formatted(double value, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, unit == "x" ? "%.2f%s" : "%.0f %s", value, unit.c_str());
    return text;
}

}  // namespace

bool TargetSummary::add(TargetCheck check) {
    checks().push_back(std::move(check));
    return true;
}

std::function<std::optional<double>(const BenchResults&)> TargetSummary::timeRatio(const std::string& numerator,
                                                                                     const std::string& denominator) {
    return [numerator, denominator](const BenchResults& results) -> std::optional<double> {
        const std::optional<double> top = results.timeNs(numerator);
        const std::optional<double> bottom = results.timeNs(denominator);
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

bool TargetSummary::print(const BenchResults& results, std::ostream& out) {
    std::vector<TargetCheck> sorted = checks();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TargetCheck& a, const TargetCheck& b) { return a.label < b.label; });
    bool allMet = true;
    out << "\nTargets (medians; ratios are library / baseline unless stated)\n";
    for (const TargetCheck& check : sorted) {
        const std::optional<double> figure = check.figure(results);
        char line[256];
        if (!figure) {
            std::snprintf(line, sizeof line, "  %-72s %12s\n", check.label.c_str(), "not run");
            out << line;
            continue;
        }
        std::string verdict;
        std::string target;
        switch (check.bound) {
            case TargetCheck::Bound::atMost:
                target = "target <= " + formatted(check.target, check.unit);
                verdict = *figure <= check.target ? "met" : "MISSED";
                break;
            case TargetCheck::Bound::atLeast:
                target = "target >= " + formatted(check.target, check.unit);
                verdict = *figure >= check.target ? "met" : "MISSED";
                break;
            case TargetCheck::Bound::none:
                target = "no target";
                break;
        }
        if (verdict == "MISSED") {
            allMet = false;
        }
        std::snprintf(line, sizeof line, "  %-72s %12s   %-20s %s\n", check.label.c_str(),
                      formatted(*figure, check.unit).c_str(), target.c_str(), verdict.c_str());
        out << line;
    }
    out << (allMet ? "All targets met.\n" : "Some targets missed.\n");
    return allMet;
}

}  // namespace navubench
