#include "plugin2/detail/CompetencePattern.h"

#include <cstring>
#include <exception>
#include <locale>

#include "plugin2/detail/LibraryLog.h"
#include "plugin2/detail/LowerCaseTable.h"
#include "toolkit/detail/FastThreadLocal.h"

namespace navu::plugin2::detail {

namespace {

namespace xpressive = boost::xpressive;

// Every character comparison of a check counts down: NAVU_FAST_THREAD_LOCAL.

// The comparisons a check makes are counted down to the next checkpoint,
// where the stack and the checkpoints left are looked at; between two, the
// engine recurses at most a few frames per comparison.
constexpr std::uint32_t checkpointInterval = 16;
static_assert(competenceCheckSteps % checkpointInterval == 0, "the budget is a whole number of checkpoints");
// While no check runs (patterns compile through the same traits), the count
// reaches a checkpoint only rarely, which starts it again.
constexpr std::uint32_t stepsWithoutCheck = std::uint32_t{1} << 30;

// The bounds of the check running on this thread, together so that one
// look-up of the thread's block reaches them all. Plain values, so that no
// thread exit has anything to destroy.
struct CheckBounds {
    std::uint32_t stepsToCheckpoint;
    std::uint32_t checkpointsLeft;
    std::uintptr_t stackFloor;
};
NAVU_FAST_THREAD_LOCAL CheckBounds bounds = {stepsWithoutCheck, 0, 0};
// The highest group number a back-reference names in the pattern compiling on this thread.
thread_local int highestBackReference = 0;

struct BoundsExceeded {};

bool isServiceKey(const std::string& key) {
    return key.size() <= maxServiceKeyLength && std::memchr(key.data(), '\0', key.size()) == nullptr;
}

[[gnu::noinline, gnu::cold]] void checkpoint() {
    CheckBounds& current = bounds;
    if (current.checkpointsLeft == 0) {
        current.stepsToCheckpoint = stepsWithoutCheck;
        return;
    }
    if (--current.checkpointsLeft == 0 ||
        reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < current.stackFloor) {
        throw BoundsExceeded{};
    }
    current.stepsToCheckpoint = checkpointInterval;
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

// Sets the bounds of one check on this thread and clears them after it.
class ScopedBounds {
public:
    ScopedBounds() {
        const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        bounds = {checkpointInterval, competenceCheckSteps / checkpointInterval + 1,
                  frame > competenceCheckStack ? frame - competenceCheckStack : 0};
    }
    ~ScopedBounds() {
        CheckBounds& current = bounds;
        current.checkpointsLeft = 0;
        current.stepsToCheckpoint = stepsWithoutCheck;
    }
    ScopedBounds(const ScopedBounds&) = delete;
    ScopedBounds& operator=(const ScopedBounds&) = delete;
};

}  // namespace

}  // namespace navu::plugin2::detail

namespace boost::xpressive::detail {

// Every back-reference of a pattern compiled with the bounded traits is built
// here: the engine reads the group a back-reference names without checking
// that the pattern has it, so compiledPattern compares the highest one with
// the groups the whole pattern ends up with.
template <>
inline sequence<std::string::const_iterator>
make_backref_xpression<std::string::const_iterator, navu::plugin2::detail::BoundedTraits>(
    int markNumber, regex_constants::syntax_option_type flags, const navu::plugin2::detail::BoundedTraits& traits) {
    using Traits = navu::plugin2::detail::BoundedTraits;
    using Iterator = std::string::const_iterator;
    if (markNumber > navu::plugin2::detail::highestBackReference) {
        navu::plugin2::detail::highestBackReference = markNumber;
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
struct string_matcher<navu::plugin2::detail::BoundedTraits, ICase> : quant_style_fixed_unknown_width {
    using Traits = navu::plugin2::detail::BoundedTraits;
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
                navu::plugin2::detail::countSteps(static_cast<std::uint32_t>(expected - begin));
                state.cur_ = start;
                return false;
            }
            const char_type character = icase_type::value ? traits.lower(*state.cur_) : *state.cur_;
            if (character != *expected) {
                navu::plugin2::detail::countSteps(static_cast<std::uint32_t>(expected - begin + 1));
                state.cur_ = start;
                return false;
            }
        }
        navu::plugin2::detail::countSteps(static_cast<std::uint32_t>(end_ - begin));
        if (next.match(state)) {
            return true;
        }
        state.cur_ = start;
        return false;
    }

    detail::width get_width() const { return str_.size(); }
};

}  // namespace boost::xpressive::detail

namespace navu::plugin2::detail {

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

xpressive::sregex compiledPattern(const std::string& pattern, const std::locale& locale) {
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

CompetenceOutcome matchWithinBounds(const xpressive::sregex& regex, const std::string& key,
                                    xpressive::smatch& results) {
    const ScopedBounds bounds;
    try {
        return xpressive::regex_match(key, results, regex) ? CompetenceOutcome::competent
                                                           : CompetenceOutcome::notCompetent;
    } catch (const BoundsExceeded&) {
    } catch (const std::exception&) {
        // The engine's own failures, such as a named rule the pattern never defined.
    }
    return CompetenceOutcome::abandoned;
}

}  // namespace

CompetencePattern::CompetencePattern(const std::string& pattern) : CompetencePattern(pattern, std::locale()) {}

CompetencePattern::CompetencePattern(const std::string& pattern, const std::locale& locale)
    : regex(compiledPattern(pattern, locale)) {}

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
    const CompetenceOutcome outcome = matchWithinBounds(pattern.regex, key, callerResults);
    if (outcome == CompetenceOutcome::abandoned) {
        pattern.abandoned.store(true, std::memory_order_relaxed);
    }
    return outcome;
}

CheckMemory checkMemoryOf(const CompetencePattern& pattern) {
    const auto& engine = *boost::proto::value(pattern.regex).operator->();
    const auto& traitsHolder = static_cast<const xpressive::detail::traits_holder<BoundedTraits>&>(*engine.traits_);
    // The traits' own members lie at their end, after the table of character classes.
    const auto* traitsEnd = reinterpret_cast<const char*>(&traitsHolder.traits() + 1) - 1;
    return {&pattern, &engine, &traitsHolder, traitsEnd, engine.xpr_.get()};
}

bool acceptsServiceKey(const std::string& key) {
    if (isServiceKey(key)) {
        return true;
    }
    if (key.size() > maxServiceKeyLength) {
        logMessage(NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er ist ", key.size(),
                   " Zeichen lang, erlaubt sind hoechstens ", maxServiceKeyLength, ".");
    } else {
        logMessage(NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er enthaelt ein Nullzeichen.");
    }
    return false;
}

}  // namespace navu::plugin2::detail
