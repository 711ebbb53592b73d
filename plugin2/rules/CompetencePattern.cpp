#include "plugin2/rules/CompetencePattern.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <locale>

#include "plugin2/detail/LibraryLog.h"
#include "plugin2/detail/LowerCaseTable.h"
#include "toolkit/ThreadStack.h"
#include "toolkit/detail/FastThreadLocal.h"

namespace navu::plugin2::rules {

using detail::logMessage;
using detail::LowerCaseTable;
using detail::lowerCaseTableOf;

namespace {

namespace xpressive = boost::xpressive;

// Every character comparison of a check counts down: NAVU_FAST_THREAD_LOCAL.

// The comparisons a check makes are counted down to the next checkpoint,
// where the stack and the comparisons left are looked at: every
// kCheckpointInterval comparisons, and at every comparison once the stack is
// near its floor, since the engine's frames between two comparisons grow
// with the pattern (a frame per group level, and more).
constexpr std::uint32_t kCheckpointInterval = 16;
static_assert(kCostlyPatternSteps < (std::uint32_t{1} << 24) && kCostlyPatternChecks < 256,
              "a run of checks is counted in one word");
constexpr std::uint32_t kRunStepsMask = (std::uint32_t{1} << 24) - 1;
// While no check runs (patterns compile through the same traits), the count
// reaches a checkpoint only rarely, which starts it again.
constexpr std::uint32_t kStepsWithoutCheck = std::uint32_t{1} << 30;

// The stack the engine may use between two comparisons: a share per
// character of the pattern, beside what any pattern needs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackPerPatternCharacter = 512;
constexpr std::size_t kStackPerComparison = std::size_t{8} * 1024;
#else
constexpr std::size_t kStackPerPatternCharacter = 64;
constexpr std::size_t kStackPerComparison = std::size_t{1} * 1024;
#endif

// The bounds of the check running on this thread, together so that one
// look-up of the thread's block reaches them all. Plain values, so that no
// thread exit has anything to destroy.
struct CheckBounds {
    std::uint32_t stepsToCheckpoint;
    // The comparisons the check may make beyond the next checkpoint.
    std::uint32_t stepsLeft;
    bool checking;
    std::uintptr_t stackFloor;
    // Below it, every comparison is a checkpoint.
    std::uintptr_t stackNearFloor;
    // The lowest address of the thread's stack, learnt by its first check:
    // asking the system costs more than many checks. 0 until then.
    std::uintptr_t threadStackEnd;
};
NAVU_FAST_THREAD_LOCAL CheckBounds bounds = {kStepsWithoutCheck, 0, false, 0, 0, 0};
// Stands for a stack end the system could not tell.
constexpr std::uintptr_t kUnknownStackEnd = 1;
// Where the stack end is unknown: the stack a check may use below its caller.
constexpr std::size_t kStackBelowCallerWithoutEnd = std::size_t{128} * 1024;
// The highest group number a back-reference names in the pattern compiling on this thread.
thread_local int highestBackReference = 0;

struct BoundsExceeded {};

bool isServiceKey(const std::string& key) {
    return key.size() <= kMaxServiceKeyLength && std::memchr(key.data(), '\0', key.size()) == nullptr;
}

[[gnu::noinline, gnu::cold]] void checkpoint() {
    CheckBounds& current = bounds;
    if (!current.checking) {
        current.stepsToCheckpoint = kStepsWithoutCheck;
        return;
    }
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const std::uint32_t span = std::min(frame < current.stackNearFloor ? 1 : kCheckpointInterval, current.stepsLeft);
    if (span == 0 || frame < current.stackFloor) {
        throw BoundsExceeded{};
    }
    current.stepsLeft -= span;
    current.stepsToCheckpoint = span;
}

inline void countStep() {
    if (--bounds.stepsToCheckpoint == 0) {
        checkpoint();
    }
}

// Counts `steps` comparisons at once, with the checkpoints that as many
// calls of countStep would reach.
inline void countSteps(std::uint32_t steps) {
    while (steps >= bounds.stepsToCheckpoint) {
        steps -= bounds.stepsToCheckpoint;
        bounds.stepsToCheckpoint = 0;
        checkpoint();
    }
    bounds.stepsToCheckpoint -= steps;
}

// The default traits with every per-character call of the engine counted:
// whatever the engine does with a key character passes here, but for the
// "any character" of '.', which compiledPattern avoids where it could recurse.
class BoundedTraits : public xpressive::cpp_regex_traits<char> {
    using Base = xpressive::cpp_regex_traits<char>;

public:
    explicit BoundedTraits(const std::locale& locale = std::locale())
        : Base(locale), caseTable(&lowerCaseTableOf(locale)) {}

    std::locale imbue(const std::locale& locale) {
        caseTable = &lowerCaseTableOf(locale);
        return Base::imbue(locale);
    }

    char translate(char character) const {
        countStep();
        return Base::translate(character);
    }
    // As the base traits fold, through the facet's table.
    char translate_nocase(char character) const {
        countStep();
        return lower(character);
    }
    bool in_range(char first, char last, char character) const {
        countStep();
        return Base::in_range(first, last, character);
    }
    bool in_range_nocase(char first, char last, char character) const {
        countStep();
        return Base::in_range_nocase(first, last, character);
    }
    bool isctype(char character, char_class_type mask) const {
        countStep();
        return Base::isctype(character, mask);
    }

    // The fold of translate_nocase without its count, for a matcher that
    // counts its comparisons itself.
    char lower(char character) const { return (*caseTable)(character); }

private:
    const LowerCaseTable* caseTable;
};

[[gnu::cold]] std::uintptr_t learnThreadStackEnd() {
    const std::uintptr_t end = navu::tools::lowestStackAddressOfThisThread();
    bounds.threadStackEnd = end != 0 ? end : kUnknownStackEnd;
    return bounds.threadStackEnd;
}

// The lowest frame address a check on this thread may reach.
std::uintptr_t stackFloorOfThisThread() {
    std::uintptr_t end = bounds.threadStackEnd;
    if (end == 0) {
        end = learnThreadStackEnd();
    }
    if (end == kUnknownStackEnd) {
        const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        return frame > kStackBelowCallerWithoutEnd ? frame - kStackBelowCallerWithoutEnd : 0;
    }
    return end + kCompetenceCheckStackReserve;
}

// Sets the bounds of one check of at most `steps` comparisons of a pattern of
// `patternLength` characters on this thread, and clears them after it.
class ScopedBounds {
public:
    // The comparison after the last one allowed is the one that abandons the check.
    ScopedBounds(std::uint32_t steps, std::size_t patternLength) : counted(steps + 1) {
        const std::size_t betweenComparisons = kStackPerComparison + patternLength * kStackPerPatternCharacter;
        const std::uintptr_t floor = stackFloorOfThisThread() + betweenComparisons;
        const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        CheckBounds& current = bounds;
        current.stackFloor = floor;
        current.stackNearFloor = floor + kCheckpointInterval * betweenComparisons;
        current.stepsToCheckpoint = std::min(frame < current.stackNearFloor ? 1 : kCheckpointInterval, counted);
        current.stepsLeft = counted - current.stepsToCheckpoint;
        current.checking = true;
        startsBelowFloor = frame < floor;
    }
    ~ScopedBounds() {
        CheckBounds& current = bounds;
        current.checking = false;
        current.stepsToCheckpoint = kStepsWithoutCheck;
    }
    ScopedBounds(const ScopedBounds&) = delete;
    ScopedBounds& operator=(const ScopedBounds&) = delete;

    // True when the check would reach its first comparison beyond the stack's floor.
    bool leavesNoStack() const { return startsBelowFloor; }

    // The comparisons made so far.
    std::uint32_t stepsMade() const {
        const CheckBounds& current = bounds;
        return counted - std::min(counted, current.stepsLeft + current.stepsToCheckpoint);
    }

private:
    const std::uint32_t counted;
    bool startsBelowFloor;
};

}  // namespace

}  // namespace navu::plugin2::rules

namespace boost::xpressive::detail {

// Every back-reference of a pattern compiled with the bounded traits is built
// here: the engine reads the group a back-reference names without checking
// that the pattern has it, so compiledPattern compares the highest one with
// the groups the whole pattern ends up with.
template <>
inline sequence<std::string::const_iterator>
make_backref_xpression<std::string::const_iterator, navu::plugin2::rules::BoundedTraits>(
    int markNumber, regex_constants::syntax_option_type flags, const navu::plugin2::rules::BoundedTraits& traits) {
    using Traits = navu::plugin2::rules::BoundedTraits;
    using Iterator = std::string::const_iterator;
    if (markNumber > navu::plugin2::rules::highestBackReference) {
        navu::plugin2::rules::highestBackReference = markNumber;
    }
    if (0 != (regex_constants::icase_ & flags)) {
        return make_dynamic<Iterator>(mark_matcher<Traits, mpl::true_>(markNumber, traits));
    }
    return make_dynamic<Iterator>(mark_matcher<Traits, mpl::false_>(markNumber, traits));
}

// The literal strings of a pattern compiled with the bounded traits compare
// as the engine's own do, and count their comparisons once per string rather
// than once per character: a check compares more characters in literals than
// anywhere else, and it recurses nowhere within one.
template <typename ICase>
struct string_matcher<navu::plugin2::rules::BoundedTraits, ICase> : quant_style_fixed_unknown_width {
    using Traits = navu::plugin2::rules::BoundedTraits;
    using char_type = char;
    using string_type = std::string;
    using icase_type = ICase;

    string_type str_;
    const char_type* end_;

    string_matcher(const string_type& str, const Traits& traits) : str_(str), end_() {
        for (char_type& character : str_) {
            character = detail::translate(character, traits, icase_type());
        }
        end_ = detail::data_end(str_);
    }

    string_matcher(const string_matcher& that) : str_(that.str_), end_(detail::data_end(str_)) {}

    template <typename BidiIter, typename Next>
    bool match(match_state<BidiIter>& state, const Next& next) const {
        const Traits& traits = traits_cast<Traits>(state);
        const BidiIter start = state.cur_;
        const char_type* const begin = detail::data_begin(str_);
        for (const char_type* expected = begin; expected != end_; ++expected, ++state.cur_) {
            if (state.eos()) {
                navu::plugin2::rules::countSteps(static_cast<std::uint32_t>(expected - begin));
                state.cur_ = start;
                return false;
            }
            const char_type character = icase_type::value ? traits.lower(*state.cur_) : *state.cur_;
            if (character != *expected) {
                navu::plugin2::rules::countSteps(static_cast<std::uint32_t>(expected - begin + 1));
                state.cur_ = start;
                return false;
            }
        }
        navu::plugin2::rules::countSteps(static_cast<std::uint32_t>(end_ - begin));
        if (next.match(state)) {
            return true;
        }
        state.cur_ = start;
        return false;
    }

    detail::width get_width() const { return str_.size(); }
};

}  // namespace boost::xpressive::detail

namespace navu::plugin2::rules {

namespace {

// A '.' compiled as "any character but NUL" passes the traits, and so the
// bounds, for every character it consumes; the plain "any character" does
// not, and in a repeated group it would recurse and backtrack uncounted. Keys
// never hold a NUL byte, so both match the same keys. A final ".*" or ".+"
// matches the rest of the key at once and never backtracks: a pattern whose
// only '.' it is keeps the engine's fast skip to the end of the key.
bool needsCountedDot(const std::string& pattern) {
    const std::size_t dot = pattern.find('.');
    if (dot == std::string::npos) {
        return false;
    }
    const bool onlyFinalRepeat = dot + 2 == pattern.size() && (pattern[dot + 1] == '*' || pattern[dot + 1] == '+');
    return !onlyFinalRepeat;
}

// The deepest nesting of groups in `pattern`. An escaped parenthesis and one
// in a character class open no group; a class is taken to end at its first
// ']' that is neither escaped nor its first character, which ends it no
// later than the engine does, so the count is never too low.
int groupNesting(const std::string& pattern) {
    int depth = 0;
    int deepest = 0;
    bool inClass = false;
    for (std::size_t index = 0; index < pattern.size(); ++index) {
        const char character = pattern[index];
        if (character == '\\') {
            ++index;
        } else if (inClass) {
            inClass = character != ']';
        } else if (character == '[') {
            inClass = true;
            // A ']' first, after an optional '^', is a member of the class.
            if (index + 1 < pattern.size() && pattern[index + 1] == '^') {
                ++index;
            }
            if (index + 1 < pattern.size() && pattern[index + 1] == ']') {
                ++index;
            }
        } else if (character == '(') {
            deepest = std::max(deepest, ++depth);
        } else if (character == ')' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

xpressive::sregex compiledPattern(const std::string& pattern, const std::locale& locale) {
    const std::string refusal = whyPatternIsRefused(pattern);
    if (!refusal.empty()) {
        throw xpressive::regex_error(xpressive::regex_constants::error_complexity, refusal.c_str());
    }
    xpressive::regex_constants::syntax_option_type flags = xpressive::regex_constants::icase;
    if (needsCountedDot(pattern)) {
        flags = flags | xpressive::regex_constants::not_dot_null;
    }
    highestBackReference = 0;
    xpressive::regex_compiler<std::string::const_iterator, BoundedTraits> compiler{BoundedTraits(locale)};
    xpressive::sregex compiled = compiler.compile(pattern, flags);
    if (highestBackReference > static_cast<int>(compiled.mark_count())) {
        throw xpressive::regex_error(xpressive::regex_constants::error_subreg,
                                     "back-reference to a group the pattern does not have");
    }
    return compiled;
}

// The engine's answer for `key` within at most `steps` comparisons, and in
// `stepsMade` the comparisons it made.
CompetenceOutcome matchWithinBounds(const xpressive::sregex& regex, std::size_t patternLength, const std::string& key,
                                    xpressive::smatch& results, std::uint32_t steps, std::uint32_t& stepsMade) {
    const ScopedBounds bounds(steps, patternLength);
    CompetenceOutcome outcome = CompetenceOutcome::abandoned;
    if (bounds.leavesNoStack()) {
        stepsMade = 0;
        return outcome;
    }
    try {
        outcome = xpressive::regex_match(key, results, regex) ? CompetenceOutcome::competent
                                                              : CompetenceOutcome::notCompetent;
    } catch (const BoundsExceeded&) {
    } catch (const std::exception&) {
        // The engine's own failures, such as a named rule the pattern never defined.
    }
    stepsMade = bounds.stepsMade();
    return outcome;
}

}  // namespace

CompetencePattern::CompetencePattern(const std::string& pattern) : CompetencePattern(pattern, std::locale()) {}

CompetencePattern::CompetencePattern(const std::string& pattern, const std::locale& locale)
    : regex(compiledPattern(pattern, locale)), patternLength(pattern.size()) {}

const xpressive::sregex& CompetencePattern::compiled() const {
    return regex;
}

bool CompetencePattern::wasAbandoned() const {
    return abandoned.load(std::memory_order_relaxed);
}

CompetenceOutcome CompetencePattern::check(const std::string& key) const {
    if (resultsInUse.test_and_set(std::memory_order_acquire)) {
        xpressive::smatch ownResults;
        return check(key, ownResults);
    }
    const CompetenceOutcome outcome = check(key, results);
    resultsInUse.clear(std::memory_order_release);
    return outcome;
}

CompetenceOutcome CompetencePattern::check(const std::string& key, xpressive::smatch& callerResults) const {
    if (!isServiceKey(key)) {
        return CompetenceOutcome::keyRefused;
    }
    return checkAcceptedKey(*this, key, callerResults);
}

CompetenceOutcome checkAcceptedKey(const CompetencePattern& pattern, const std::string& key,
                                   xpressive::smatch& callerResults) {
    const std::uint32_t run = pattern.checkRun.load(std::memory_order_relaxed);
    const std::uint32_t runSteps = run & kRunStepsMask;
    const std::uint32_t stepsLeft = runSteps < kCostlyPatternSteps ? kCostlyPatternSteps - runSteps : 0;
    std::uint32_t stepsMade = 0;
    const CompetenceOutcome outcome = matchWithinBounds(pattern.regex, pattern.patternLength, key, callerResults,
                                                        std::min(stepsLeft, kCompetenceCheckSteps), stepsMade);
    if (outcome == CompetenceOutcome::abandoned) {
        pattern.abandoned.store(true, std::memory_order_relaxed);
        return outcome;
    }
    const std::uint32_t checks = (run >> 24) + 1;
    pattern.checkRun.store(checks == kCostlyPatternChecks
                               ? 0
                               : (checks << 24) | std::min(runSteps + stepsMade, kRunStepsMask),
                           std::memory_order_relaxed);
    return outcome;
}

CheckMemory checkMemoryOf(const CompetencePattern& pattern) {
    const auto& engine = *boost::proto::value(pattern.regex).operator->();
    const auto& traitsHolder = static_cast<const xpressive::detail::traits_holder<BoundedTraits>&>(*engine.traits_);
    // The traits' own members lie at their end, after the table of character classes.
    const auto* traitsEnd = reinterpret_cast<const char*>(&traitsHolder.traits() + 1) - 1;
    return {&pattern, &engine, &traitsHolder, traitsEnd, engine.xpr_.get()};
}

std::string whyPatternIsRefused(const std::string& pattern) {
    if (pattern.size() > kMaxCompetencePatternLength) {
        return "das Muster ist " + std::to_string(pattern.size()) + " Zeichen lang, erlaubt sind hoechstens " +
               std::to_string(kMaxCompetencePatternLength) + ".";
    }
    if (groupNesting(pattern) > kMaxCompetencePatternNesting) {
        return "das Muster schachtelt Gruppen tiefer als " + std::to_string(kMaxCompetencePatternNesting) + " Ebenen.";
    }
    return std::string();
}

bool acceptsServiceKey(const std::string& key) {
    if (isServiceKey(key)) {
        return true;
    }
    if (key.size() > kMaxServiceKeyLength) {
        logMessage(NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er ist ", key.size(),
                   " Zeichen lang, erlaubt sind hoechstens ", kMaxServiceKeyLength, ".");
    } else {
        logMessage(NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er enthaelt ein Nullzeichen.");
    }
    return false;
}

}  // namespace navu::plugin2::rules
