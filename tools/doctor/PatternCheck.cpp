#include "tools/doctor/PatternCheck.h"

#include <exception>
#include <set>

#include "plugin2/detail/CompetencePattern.h"
#include "tools/doctor/PluginProbe.h"

namespace navu::cli {

namespace {

// Long enough for any backtracking worse than quadratic to exceed the
// check's bounds, short enough to be a key the library matches at all.
constexpr std::size_t kRunLength = 200;
const char kRefusedEnd = '!';

}  // namespace

std::optional<std::string> keyThatExhaustsTheCheck(const std::string& pattern) {
    try {
        const navu::plugin2::detail::CompetencePattern compiled(pattern);
        const std::string literal = literalBeginning(pattern);
        std::set<char> fillers = {'a', 'x', '1', '_', '-'};
        for (const char character : sampleKey(pattern)) {
            fillers.insert(character);
        }
        for (const char filler : fillers) {
            const std::string key = literal + std::string(kRunLength, filler) + kRefusedEnd;
            if (compiled.check(key) == navu::plugin2::detail::CompetenceOutcome::abandoned) {
                return key;
            }
        }
    } catch (const std::exception&) {
        // A pattern that does not compile is reported as such by the doctor.
    }
    return std::nullopt;
}

}  // namespace navu::cli
