#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>

#include <boost/xpressive/xpressive_dynamic.hpp>

#include "plugin2/Plugin2Export.h"

namespace navu::plugin2::rules {

// The longest key a competence check matches. Service keys are identifiers of
// a few dozen characters; a longer key, or one holding a NUL byte, is no
// service key and is refused before any match.
constexpr std::size_t kMaxServiceKeyLength = 256;

// The bounds of the work competence checks do, counted in character
// comparisons (calls of the regex traits). One check may make at most
// kCompetenceCheckSteps (B): a check of a real pattern makes a few per key
// character, so tens for a real key and some hundreds for a key of
// kMaxServiceKeyLength; quadratic backtracking over such a key makes tens of
// thousands, cubic millions. The checks of one pattern are counted in runs
// of kCostlyPatternChecks (K) checks, and the checks of one run may make
// kCostlyPatternSteps (all of B) together, a thousand each on average: a
// pattern that needs more is abandoned at that comparison. So 1,000
// patterns that each need nearly B cost one request about 1,000 * B
// comparisons (about 20 ms) once, not every request; no check is cut short
// for a request's sake.
constexpr std::uint32_t kCompetenceCheckSteps = std::uint32_t{1} << 12;
constexpr std::uint32_t kCostlyPatternChecks = 4;
constexpr std::uint32_t kCostlyPatternSteps = kCompetenceCheckSteps;

// The longest pattern that is compiled, and the deepest nesting of groups in
// one (a level is an opening parenthesis of any kind not yet closed): the
// engine's compiler recurses per level, about 830 bytes of stack each, and a
// longer pattern is no competence pattern.
constexpr std::size_t kMaxCompetencePatternLength = 1024;
constexpr int kMaxCompetencePatternNesting = 32;

// Why `pattern` is refused before it is compiled: longer than
// kMaxCompetencePatternLength or nested deeper than kMaxCompetencePatternNesting.
// Empty for a pattern that may be compiled.
NAVU_PLUGIN2_API std::string whyPatternIsRefused(const std::string& pattern);

// Stack a check leaves unused at the far end of its thread's stack, which it
// measures from there: what abandoning the check takes, beside what the
// engine may use between two looks at the stack (which grows with the
// pattern). The sanitizers' builds have frames several times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kCompetenceCheckStackReserve = std::size_t{64} * 1024;
#else
constexpr std::size_t kCompetenceCheckStackReserve = std::size_t{32} * 1024;
#endif

enum class CompetenceOutcome {
    competent,
    notCompetent,
    // Longer than kMaxServiceKeyLength or holding a NUL byte.
    keyRefused,
    // The match took more comparisons than the bounds above allow, or came
    // within kCompetenceCheckStackReserve of its thread's stack end, or the
    // engine failed; the answer is unknown, and the pattern is abandoned.
    abandoned
};

class CompetencePattern;

// The memory a check of a pattern reads before the engine's first comparison.
using CheckMemory = std::array<const void*, 5>;

// What a caller that checks many patterns in turn prefetches for the next
// pattern while it checks one: the memory the next check would otherwise wait for.
CheckMemory checkMemoryOf(const CompetencePattern& pattern);

// The check of CompetencePattern::check for a key that acceptsServiceKey
// already accepted, within the same bounds and with the same answers, for a
// caller that validates one key once before checking it against many patterns.
CompetenceOutcome checkAcceptedKey(const CompetencePattern& pattern, const std::string& key,
                                   boost::xpressive::smatch& callerResults);

// A competence pattern compiled once, case-insensitive, and matched against
// whole service keys within the bounds above, so that no key and no pattern
// can exhaust the stack or stall the caller. The rule the library applies to
// every competence check; checks may run on several threads at once.
class NAVU_PLUGIN2_API CompetencePattern {
public:
    // Throws boost::xpressive::regex_error when `pattern` does not compile,
    // refers back to a group it does not have or is refused (whyPatternIsRefused). Letters fold as the global locale
    // folds them.
    explicit CompetencePattern(const std::string& pattern);
    // The same with letters folded as `locale` folds them.
    CompetencePattern(const std::string& pattern, const std::locale& locale);

    const boost::xpressive::sregex& compiled() const;

    // Whether the pattern matches the whole of `key`, letters in any case.
    CompetenceOutcome check(const std::string& key) const;
    // The same check with match results of the caller's, which a caller that
    // checks on one thread at a time keeps from check to check: it spares the
    // claim of the results this pattern keeps (an atomic exchange).
    CompetenceOutcome check(const std::string& key, boost::xpressive::smatch& callerResults) const;

    // True once a check of this pattern was abandoned.
    bool wasAbandoned() const;

    CompetencePattern(const CompetencePattern&) = delete;
    CompetencePattern& operator=(const CompetencePattern&) = delete;

private:
    friend CompetenceOutcome checkAcceptedKey(const CompetencePattern& pattern, const std::string& key,
                                              boost::xpressive::smatch& callerResults);
    friend CheckMemory checkMemoryOf(const CompetencePattern& pattern);

    boost::xpressive::sregex regex;
    // The engine's frames between two comparisons grow with it.
    std::size_t patternLength;
    mutable std::atomic<bool> abandoned{false};
    // The checks of the current run of kCostlyPatternChecks (high byte) and the
    // comparisons they made (the rest). Read and written without a
    // read-modify-write, so checks on several threads at once may lose a
    // count: each still stays within what the run had left at its start.
    mutable std::atomic<std::uint32_t> checkRun{0};
    // Match results kept for the next check, which so needs no allocation;
    // a check that finds them in use takes results of its own.
    mutable std::atomic_flag resultsInUse = ATOMIC_FLAG_INIT;
    mutable boost::xpressive::smatch results;
};

// True for a key that competence checks match: at most kMaxServiceKeyLength
// characters and no NUL byte. Otherwise logs at level 4 why it is refused.
NAVU_PLUGIN2_API bool acceptsServiceKey(const std::string& key);

}  // namespace navu::plugin2::rules
