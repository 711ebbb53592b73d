#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>

#include <boost/xpressive/xpressive_dynamic.hpp>

#include "plugin2/Plugin2Export.h"

namespace navu::plugin2::detail {

// The longest key a competence check matches. Service keys are identifiers of
// a few dozen characters; a longer key, or one holding a NUL byte, is no
// service key and is refused before any match.
constexpr std::size_t maxServiceKeyLength = 256;

// Character comparisons (calls of the regex traits) that one check may make. A
// match without backtracking costs a few per key character, and quadratic
// backtracking over a key of maxServiceKeyLength stays far below it; only
// runaway backtracking reaches it, after a few milliseconds.
constexpr std::uint32_t competenceCheckSteps = std::uint32_t{1} << 20;

// Stack that one check may use below its caller's frame. The engine recurses
// once per key character in a repeated group (about 210 bytes per character
// for "ESt_(\w|-)*" in an optimised build, so a key of maxServiceKeyLength
// needs about 54 KiB); the sanitizers' builds have frames several times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t competenceCheckStack = std::size_t{1024} * 1024;
#else
constexpr std::size_t competenceCheckStack = std::size_t{128} * 1024;
#endif

enum class CompetenceOutcome {
    competent,
    notCompetent,
    // Longer than maxServiceKeyLength or holding a NUL byte.
    keyRefused,
    // The match took more than competenceCheckSteps comparisons or more than
    // competenceCheckStack of stack, or the engine failed; the answer is unknown.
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
    // Throws boost::xpressive::regex_error when `pattern` does not compile or
    // refers back to a group it does not have. Letters fold as the global locale folds them.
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
    mutable std::atomic<bool> abandoned{false};
    // Match results kept for the next check, which so needs no allocation;
    // a check that finds them in use takes results of its own.
    mutable std::atomic_flag resultsInUse = ATOMIC_FLAG_INIT;
    mutable boost::xpressive::smatch results;
};

// True for a key that competence checks match: at most maxServiceKeyLength
// characters and no NUL byte. Otherwise logs at level 4 why it is refused.
NAVU_PLUGIN2_API bool acceptsServiceKey(const std::string& key);

}  // namespace navu::plugin2::detail
